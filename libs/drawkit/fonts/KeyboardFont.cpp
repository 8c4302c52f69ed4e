// The on-screen keyboard font, entry 8 of the shared set.
#include <cstdio>

#include "Fonts.h"
#include "Graphics.h"
#include "Languages.h"
#include "kglob.h"

void Load_KBFont()
{
    BmpFont*& font = KGraphics::Fonts[8];
    if (!font) font = new BmpFont(0, 0, &KGlob.Video, 214);
    char name[] = "kbfont";
    char chars[128];
    std::snprintf(chars, sizeof chars, "%s", GetKBFontCharacters());
    font->LoadSmackedFont(name, chars, 0);
}
