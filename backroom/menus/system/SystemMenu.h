// The system category (root sub-menu 105, frame cats/system/system.layout on
// layer 2000): its first screen STM_Main and the screens it opens. A
// category menu is a MenuSystem with its own sub-menu loop; its screens are
// numbered by it and made in StartupSubMenu.
#pragma once
#include "MenuSystem.h"

// The screens are numbered by the entries of STM_Main that open them, in
// the order of its buttons.
enum : int {
    SYSTEM_SETTIME = EntryScreen(1),
    SYSTEM_SECURITY = EntryScreen(2),
    SYSTEM_SERIAL = EntryScreen(3),
    SYSTEM_VOLUME = EntryScreen(4),
    SYSTEM_QUICKOP_PIN = EntryScreen(5),
    SYSTEM_ADVERTS = EntryScreen(6),
    SYSTEM_OPTIONS = EntryScreen(7),
};

class SystemMenu : public MenuSystem {
public:
    SystemMenu(KorbaGlobals* globals, MenuSystem* parent);
    ~SystemMenu() override;
    int Run() override;
    // Whether the menu makes a screen of this id.
    static bool HasScreen(int id);

protected:
    void Open() override;
    MenuSystem* StartupSubMenu(int id) override;
};

// The system menu's first screen: one button per screen; the quick-menu
// code's button only while the quick menu is on, the others close up.
class STM_Main : public MenuSystem {
public:
    STM_Main(KorbaGlobals* globals, MenuSystem* parent);
    ~STM_Main() override;

protected:
    void Open() override;

private:
    void EnableSubMenus();
};
