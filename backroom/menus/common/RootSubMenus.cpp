/*
 * Keeps one table of menu factories per operator root, filled by RegisterRootSubMenu and read by
 * FindRootSubMenu, both through Slot.
 */
#include "RootSubMenus.h"

namespace {

constexpr int SLOTS = ROOT_SUBMENU_LAST - ROOT_SUBMENU_FIRST + 1;
// Constant-initialised: registrars of other files may run before this one.
RootSubMenuFactory s_Backroom[SLOTS];
RootSubMenuFactory s_Quickop[SLOTS];

RootSubMenuFactory* Slot(OperatorRoot root, int id)
{
    // Ids 101 to 109 map to indexes 0 to 8; for others, registering does nothing and finding gives
    // null.
    if (id < ROOT_SUBMENU_FIRST || id > ROOT_SUBMENU_LAST) return nullptr;
    RootSubMenuFactory* table = root == OperatorRoot::Backroom ? s_Backroom : s_Quickop;
    return &table[id - ROOT_SUBMENU_FIRST];
}

} // namespace

void RegisterRootSubMenu(OperatorRoot root, int id, RootSubMenuFactory make)
{
    if (RootSubMenuFactory* slot = Slot(root, id)) *slot = make;
}

RootSubMenuFactory FindRootSubMenu(OperatorRoot root, int id)
{
    RootSubMenuFactory* slot = Slot(root, id);
    return slot ? *slot : nullptr;
}
