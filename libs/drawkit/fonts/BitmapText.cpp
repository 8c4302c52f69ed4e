// The text boxes of Bitmap: a font renders the text, the box keeps the
// picture. They sit with the fonts because a font draws them.
#include <cstdio>

#include "Bitmap.h"
#include "Fonts.h"
#include "NVRAMImage.h"
#include "SurfaceOps.h"

namespace {

// Sets the font's colour effect and returns the previous one through the
// same arguments.
void SwapEffect(FontBase* font, short& r, short& g, short& b, unsigned char& effect)
{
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

} // namespace

void Bitmap::CreateSmackTextBox(
    const char* text, FontBase* font, signed char spacing, unsigned short w, unsigned short h, unsigned long language)
{
    if (language == static_cast<unsigned long>(-1)) language = NVRAMData.CurrentLanguage;
    Bitmap* rendered = font ? font->DisplayWithSmackedFont(text, 0, 0, w, h, spacing, language, 0, 0) : nullptr;
    if (!rendered) {
        std::printf("ERROR: font->DisplayWithSmackedFont failed\n");
        return;
    }
    int bw = (w && h) ? w : rendered->Width;
    int bh = (w && h) ? h : rendered->Height;
    SetDim(bw, bh);
    Clear();
    rendered->SetTrans(0);
    if (rendered->CData && !rendered->AllegBmp) rendered->DeCompress();
    if (AllegBmp && rendered->AllegBmp) Surface::Blit(rendered->AllegBmp, AllegBmp, 0, 0, 0, 0, bw, bh, false);
    delete rendered;
}

void Bitmap::CreateColoredSmackTextBox(char* text, FontBase* font, signed char spacing, unsigned short w,
    unsigned short h, short dr, short dg, short db, unsigned char effect)
{
    if (!font) return;
    short r = dr, g = dg, b = db;
    unsigned char e = effect;
    SwapEffect(font, r, g, b, e);
    CreateSmackTextBox(text, font, spacing, w, h, static_cast<unsigned long>(-1));
    SwapEffect(font, r, g, b, e);
}
