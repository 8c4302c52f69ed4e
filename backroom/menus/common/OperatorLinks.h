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
// Writes a quick-menu title into control 3000 of the screen layer and shows
// it; the borrowed screens call it on CMD_UPDATE (quickop).
void ShowQuickopTitle(Layout* screen, const char* title);
// The advert editor, a screen of the system category (adverts).
MenuSystem* MakeAdvertEditor(KorbaGlobals* globals, MenuSystem* parent);
// Forgets the checksum screen's progress bar, a picture of the last
// entry's world (diagnostics).
void ResetChecksumRun();
