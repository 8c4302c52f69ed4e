// Pieces of the start-up that live in their own files of this folder.
#pragma once

// Creates and loads the shared bitmap font set into KGraphics::Fonts (the
// keyboard font through Load_KBFont) and fills KGraphics::FontAliases.
void LoadSharedFonts();
// Deletes every font of the set once and clears both tables.
void FreeSharedFonts();
// From now on a display that goes away ends the program cleanly: said once,
// the settings saved, status 1 for the launcher (DisplayLoss.cpp).
void WatchForDisplayLoss();
