// Which menus the two root menus can open. A category menu (or a quick-menu
// screen) registers itself in its own .cpp with a static
//     static RootSubMenuRegistrar<SystemMenu> reg(OperatorRoot::Backroom, MENU_SYSTEM);
// so the roots never name a concrete menu. A main-menu button whose menu is
// not registered consumes its touch and stays where it is.
#pragma once

class KorbaGlobals;
class MenuSystem;

enum class OperatorRoot { Backroom, Quickop };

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
            root, id, [](KorbaGlobals* g, MenuSystem* parent) -> MenuSystem* { return new Menu(g, parent); });
    }
};
