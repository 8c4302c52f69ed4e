// What one operator area offers the others. The areas never include one
// another's headers: each names here what it makes for the rest, and
// defines it in its own folder (the area in brackets).
#pragma once

class KorbaGlobals;
class Layout;
class MenuSystem;

// The full setup's main menu, the root frame's first sub-menu (root).
MenuSystem* MakeMainMenu(KorbaGlobals* globals, MenuSystem* parent);
// Opens the sub-menu id of the root when a menu for it is registered;
// otherwise the touch only sounds the refusal and nothing changes (root).
void OpenRootSubMenu(MenuSystem* screen, int id);
// The title control every screen the quick menu borrows carries on its
// screen layer (quickop).
constexpr int QUICKOP_TITLE = 3000;
// The advert editor, a screen of the system category (adverts).
MenuSystem* MakeAdvertEditor(KorbaGlobals* globals, MenuSystem* parent);
// Forgets the checksum screen's progress bar, a picture of the last
// entry's world (diagnostics).
void ResetChecksumRun();
