// The quick operator menu: the root of the quickop plug-in. It keeps the
// full setup's frame and its commands and replaces the sub-menus: its first
// screen QKM_Main (../backroom/quickop/quickop.main.layout) and the few
// screens it borrows from the full setup, each offered only while its
// option is on.
#pragma once
#include "BackroomMenu.h"
#include "OperatorLinks.h"

extern const char* const QUICKOP_DIR;

class QuickopMenu : public BackroomMenu {
public:
    explicit QuickopMenu(KorbaGlobals* globals) : BackroomMenu(globals) { }
    int Run() override;
    OperatorRoot Kind() const override { return OperatorRoot::Quickop; }

protected:
    MenuSystem* StartupSubMenu(int id) override;
};

class QKM_Main : public MenuSystem {
public:
    QKM_Main(KorbaGlobals* globals, MenuSystem* parent);
    ~QKM_Main() override;
    // Whether the option(s) of a button (2201-2205) are on.
    static bool IsButtonOffered(int button);

protected:
    void Open() override;

private:
    void EnableDisableButtons();
};
