// Pieces of the start-up that live in their own files of this folder.
#pragma once

// Creates and loads the shared bitmap font set into KGraphics::Fonts (the
// keyboard font through Load_KBFont) and fills KGraphics::FontAliases.
void LoadSharedFonts();
// Deletes every font of the set once and clears both tables.
void FreeSharedFonts();
