#include <cstdio>
#include <string>

#include "Fonts.h"
#include "Graphics.h"
#include "Languages.h"
#include "StartupParts.h"
#include "kglob.h"

namespace {

struct FontEntry {
    int Slot;
    const char* File;
    short Size;
    bool Kern;
    unsigned char Spacing; // 0: the font's own
};

// Loaded in this order because the keyboard font depends on the current
// language's alphabet, and entry 7's Russian lower case is switched on only
// once the set above it stands.
const FontEntry kFirstFonts[] = {
    {0, "b28x28", 28, true, 0},
    {3, "frutgr49", 48, true, 6},
};
const FontEntry kMiddleFonts[] = {
    {4, "mary49", 48, true, 7},
    {5, "frutgr19", 22, true, 5},
    {6, "18x18w", 52, false, 0},
    {7, "20x20w", 0, false, 0},
    {9, "16x16w", 0, true, 0},
    {1, "b24x24", 0, true, 0},
    {2, "12x16", 0, true, 0},
};
const FontEntry kLastFonts[] = {
    {10, "radio14", 0, true, 0},
    {11, "radio22", 0, true, 0},
    {12, "serpb20", 0, true, 0},
    {13, "aoblk22", 0, true, 0},
    {14, "soop23", 0, true, 0},
    {15, "funhse49", 0, true, 0},
    {16, "jumble", 0, true, 0},
    {17, "18x18w2", 0, true, 0},
    {18, "digital", 0, true, 0},
    {19, "radio30", 0, true, 0},
    {20, "sgnptr23", 0, true, 0},
    {21, "spn21", 0, true, 0},
    {22, "ms16x16", 0, true, 0},
};

// Every font of the set has always been made with 214 as the last argument;
// the bitmap font layer keeps the argument but does not use it.
BmpFont* NewFont(short size)
{
    return new BmpFont(size, size, &KGlob.Video, 214);
}

void LoadOne(const FontEntry& e)
{
    BmpFont* font = NewFont(e.Size);
    char name[32];
    snprintf(name, sizeof name, "%s", e.File);
    font->LoadSmackedFont(name, nullptr, 0);
    if (e.Kern) font->SmackKernOn();
    if (e.Spacing) font->SetCharSpacing(e.Spacing);
    KGraphics::Fonts[e.Slot] = font;
}

} // namespace

void LoadSharedFonts()
{
    for (const FontEntry& e : kFirstFonts) LoadOne(e);
    KGraphics::Fonts[8] = NewFont(0);
    Load_KBFont();
    for (const FontEntry& e : kMiddleFonts) LoadOne(e);
    KGraphics::Fonts[7]->SetLowerRussianSupport(true);
    for (const FontEntry& e : kLastFonts) LoadOne(e);

    static const int kAliasOf[9] = {0, 3, 4, 5, 6, 7, 9, 1, 2};
    for (int i = 0; i < 9; ++i) KGraphics::FontAliases[i] = KGraphics::Fonts[kAliasOf[i]];
    KGraphics::TextFont = KGraphics::Fonts[9];
}

void FreeSharedFonts()
{
    for (BmpFont*& font : KGraphics::Fonts) {
        delete font;
        font = nullptr;
    }
    for (BmpFont*& alias : KGraphics::FontAliases) alias = nullptr;
    KGraphics::TextFont = nullptr;
}
