// The jukebox category (root sub-menu 108, frame cats/melvex/melvex.layout
// on layer 2000): the partner jukebox's own setup, its revision and
// hardware type, and its error log. The main menu offers it only while the
// front end holds a jukebox link.
#pragma once
#include "MenuSystem.h"

enum : int {
    MELVEX_SETUP = 101,
    MELVEX_INFO = 102,
    MELVEX_ERRORLOG = 103,
};

class MelvexMenu : public MenuSystem {
public:
    MelvexMenu(KorbaGlobals* globals, MenuSystem* parent);
    ~MelvexMenu() override;
    int Run() override;

protected:
    void Open() override;
    MenuSystem* StartupSubMenu(int id) override;
};

class MXM_Main : public MenuSystem {
public:
    MXM_Main(KorbaGlobals* globals, MenuSystem* parent);
    ~MXM_Main() override;

protected:
    void Open() override;
};

// The jukebox's own setup: no layout; it returns to MXM_Main.
class MXM_MelvexSetup : public MenuSystem {
public:
    MXM_MelvexSetup(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent) { }
    int Run() override;
};

class MXM_ViewInfo : public MenuSystem {
public:
    MXM_ViewInfo(KorbaGlobals* globals, MenuSystem* parent);
    ~MXM_ViewInfo() override;

protected:
    void Open() override;

private:
    void ShowInfo();
};

class MXM_ViewErrorLog : public MenuSystem {
public:
    MXM_ViewErrorLog(KorbaGlobals* globals, MenuSystem* parent);
    ~MXM_ViewErrorLog() override;

protected:
    void Open() override;

private:
    void ShowLog();
};

// The display name of a jukebox hardware type.
void MelvexHardwareText(int type, char* out, int size);
