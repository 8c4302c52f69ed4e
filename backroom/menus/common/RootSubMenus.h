// Which menus the two root menus can open. A category menu (or a quick-menu
// screen) registers itself in its own .cpp with a static
//     static RootSubMenuRegistrar<SystemMenu> reg(OperatorRoot::Backroom, MENU_SYSTEM);
// so the roots never name a concrete menu. A main-menu button whose menu is
// not registered consumes its touch and stays where it is.
#pragma once
#include "MenuSystem.h"

enum class OperatorRoot { Backroom, Quickop };

// The full setup's categories.
enum : int {
    MENU_CREDITS = 101,
    MENU_GAMES = 102,
    MENU_BOOKS = 103,
    MENU_HISCORES = 104,
    MENU_SYSTEM = 105,
    MENU_TOURNAMENT = 106,
    MENU_DIAGNOSTICS = 107,
    MENU_JUKEBOX = 108,
    MENU_CREDITCARD = 109,
};

// The quick menu's screens.
enum : int {
    QKM_HISCORES = 101,
    QKM_CALIBRATION = 102,
    QKM_VOLUME = 103,
    QKM_ADVERTS = 104,
    QKM_UPDATE = 105,
};

// Sub-menu ids registrable under each root.
constexpr int ROOT_SUBMENU_FIRST = 101;
constexpr int ROOT_SUBMENU_LAST = 109;

typedef MenuSystem* (*RootSubMenuFactory)(KorbaGlobals* globals, MenuSystem* parent);

void RegisterRootSubMenu(OperatorRoot root, int id, RootSubMenuFactory make);
// Null when nothing is registered for the id.
RootSubMenuFactory FindRootSubMenu(OperatorRoot root, int id);

template <class Menu> struct RootSubMenuRegistrar {
    RootSubMenuRegistrar(OperatorRoot root, int id)
    {
        RegisterRootSubMenu(
            root, id, [](KorbaGlobals* g, MenuSystem* parent) -> MenuSystem* { return OpenMenu<Menu>(g, parent); });
    }
};
