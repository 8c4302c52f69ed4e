// Installs the font layer into the Bitmap text boxes and the world, which
// know fonts only through these hooks.
#include "Bitmap.h"
#include "Fonts.h"
#include "World.h"

// The world may be absent (a program or test built without the sprite
// engine); then there is nothing to install into.
extern WorldFontLinks WorldFonts __attribute__((weak));

namespace {

Bitmap* RenderText(FontBase* font, const char* text, unsigned short w, unsigned short h, signed char spacing,
                   unsigned long language) {
    return font ? font->DisplayWithSmackedFont(text, 0, 0, w, h, spacing, language, 0, 0) : nullptr;
}

void SwapEffect(FontBase* font, short& r, short& g, short& b, unsigned char& effect) {
    if (!font) return;
    short pr = 0, pg = 0, pb = 0;
    unsigned char pe = 0;
    const bool had = font->HasColorEffect();
    font->GetColorEffect(pr, pg, pb, pe);
    if (effect)
        font->SetColorEffect(r, g, b, effect);
    else
        font->SetColorEffectOff();
    r = pr;
    g = pg;
    b = pb;
    effect = had ? (pe ? pe : 4) : 0;
}

int WorldStringLength(BmpFont* f, const char* text) { return f ? f->StringLength(text) : 0; }
int WorldHeight(BmpFont* f) { return f ? f->Height() : 0; }
void WorldSetJustify(BmpFont* f, int h, int v) {
    if (f) f->SetJustify(static_cast<unsigned char>(h), static_cast<unsigned short>(v));
}
void WorldResetOptions(BmpFont* f) {
    if (f) f->ResetOptions();
}
FontBase* WorldAsFontBase(BmpFont* f) { return f; }

const bool installed = [] {
    BitmapRenderText = RenderText;
    BitmapSwapFontEffect = SwapEffect;
    if (&WorldFonts)
        WorldFonts = {WorldStringLength, WorldHeight, WorldSetJustify, WorldResetOptions, WorldAsFontBase};
    return true;
}();

}  // namespace
