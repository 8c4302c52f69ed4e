// Bitmap fonts: glyphs are the frames of an FLC file, composed into 8-bit
// text bitmaps with kerning, monospacing and colour codes.
#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Bitmap.h"
#include "Fonts.h"
#include "Formatting.h"
#include "NVRAMImage.h"
#include "PaletteFrames.h"
#include "RADBitmap.h"

using namespace fontlayer;

namespace {

// Raised when the next coloured glyph must write its colour block into the
// palette; shared by every font like the palette blocks it guards.
bool rebuildColourBlock = true;

// Text bitmaps never grow past this; longer texts are cut at the edge.
constexpr int MAX_TEXT_WIDTH = 8192;
// Frames larger than this are not a font.
constexpr unsigned long MAX_CELL = 1024;

struct ColourCode {
    int code, dr, dg, db;
};
const ColourCode colourCodes[] = {
    {3, 0, -255, -255},
    {4, -255, 0, -255},
    {5, -255, -255, 0},
    {6, 0, 0, -255},
    {8, -255, 0, 0},
    {11, -63, -255, 0},
    {12, -123, -123, -123},
    {14, 0, -100, -255},
    {15, -240, -240, -240},
    {16, -37, -3, -82},
    {17, -3, -52, -82},
    {18, -2, -90, -17},
};

const ColourCode* FindCode(int code)
{
    for (const ColourCode& c : colourCodes)
        if (c.code == code) return &c;
    return nullptr;
}

int W(const RADBitmap* b)
{
    return (b && b->Bmp) ? b->Bmp->w : 0;
}

unsigned long CurrentLanguage()
{
    return NVRAMData.CurrentLanguage;
}

RADBitmap* Blank(int w, int h, const RADBitmap* palette, unsigned char colour)
{
    RADBitmap* b = allocframe(static_cast<unsigned long>(w), static_cast<unsigned long>(h), 8);
    if (!b) return nullptr;
    if (palette) std::memcpy(b->Pal, palette->Pal, sizeof b->Pal);
    BitmapClear(b, colour);
    return b;
}

} // namespace

BmpFont::BmpFont(short w, short h, VideoClass* video, unsigned short) : Video(video), CellWidth(w), CellHeight(h)
{
}

BmpFont::~BmpFont()
{
    for (RADBitmap*& g : Glyphs)
        if (g) {
            freeframe(g);
            g = nullptr;
        }
    if (PaletteHolder) freeframe(PaletteHolder);
}

void BmpFont::RememberText(const char* text)
{
    LastText = text;
    LastTextCopy = text ? text : "";
}

int BmpFont::StringLength(const char* text) const
{
    // The same buffer may hold another text by now: its width is not known.
    if (text && text == LastText && LastTextCopy == text) return LastWidth;
    std::printf("ERROR: getting BmpFont::StringLength for string that hasn't been sized yet (text=%s, ctxt=%s)\n",
        text ? text : "(null)", LastTextCopy.c_str());
    return 0;
}

void BmpFont::SetColorEffect(short r, short g, short b, unsigned char mode)
{
    EffectR = r;
    EffectG = g;
    EffectB = b;
    EffectMode = mode;
    EffectOn = 1;
}

void BmpFont::GetColorEffect(short& r, short& g, short& b, unsigned char& mode) const
{
    r = EffectR;
    g = EffectG;
    b = EffectB;
    mode = EffectMode;
}

void BmpFont::SetColorEffectOff()
{
    EffectOn = 0;
    EffectMode = 0;
}

void BmpFont::MonoSpaceOn(unsigned char width)
{
    if (MonoWidth == width) return;
    MonoSpaceOff();
    MonoWidth = width;
    SavedSpaceWidth = SpaceWidth;
    SpaceWidth = width;
    SavedKerning = Kerning;
    Kerning = 0;
}

void BmpFont::MonoSpaceOff()
{
    if (MonoWidth == 0) return;
    MonoWidth = 0;
    SpaceWidth = SavedSpaceWidth;
    Kerning = SavedKerning;
}

void BmpFont::ResetOptions()
{
    CommaAdj = 2;
    SpaceWidth = SavedSpaceWidth = 10;
    Justify = 0;
    EffectOn = 0;
    EffectR = EffectG = EffectB = 0;
    EffectMode = 0;
}

void BmpFont::LoadSmackedFont(char* name, char* chars, unsigned char)
{
    KSmack* h = AnimationOpen(6, name, 4);
    if (!h) return;
    if (h->Width == 0 || h->Height == 0 || h->Width > MAX_CELL || h->Height > MAX_CELL) {
        std::printf("BmpFont: %s has an unusable cell size %u x %u\n", h->Name, h->Width, h->Height);
        AnimationClose(h);
        return;
    }
    RADBitmap* frame = allocframe(h->Width, h->Height, 8);
    if (!frame) {
        AnimationClose(h);
        return;
    }
    AnimationToBitmap(h, frame);
    if (!AnimationStep(h, 0, true)) {
        std::printf("BmpFont: %s has no first frame\n", h->Name);
        AnimationClose(h);
        freeframe(frame);
        return;
    }
    CellWidth = static_cast<int16_t>(h->Width);
    CellHeight = static_cast<int16_t>(h->Height);
    frame->Pal[0].r = frame->Pal[0].g = frame->Pal[0].b = 0;
    if (!PaletteHolder) PaletteHolder = allocframe(1, 1, 8);
    if (PaletteHolder) std::memcpy(PaletteHolder->Pal, frame->Pal, sizeof PaletteHolder->Pal);

    bool wanted[BMPFONT_SLOTS];
    for (bool& w : wanted) w = chars == nullptr;
    if (chars)
        for (const char* c = chars; *c; ++c) {
            const unsigned short slot
                = LCCodeConvert(static_cast<unsigned char>(*c), CurrentLanguage(), LowerRussian, LowerGreek);
            if (slot < BMPFONT_SLOTS) wanted[slot] = true;
        }

    AnimationGoto(h, 1);
    bool frames = true;
    for (int s = 0; s < BMPFONT_SLOTS; ++s) {
        if (Glyphs[s]) freeframe(Glyphs[s]);
        Glyphs[s] = nullptr;
        // A short file leaves the remaining slots without glyphs.
        if (frames) frames = AnimationStep(h, 0, false);
        if (!frames || !wanted[s]) continue;
        Glyphs[s] = allocframe(static_cast<unsigned long>(CellWidth), static_cast<unsigned long>(CellHeight), 8);
        if (!Glyphs[s]) continue;
        blit(frame->Bmp, Glyphs[s]->Bmp, 0, 0, 0, 0, CellWidth, CellHeight);
        std::memcpy(Glyphs[s]->Pal, frame->Pal, sizeof Glyphs[s]->Pal);
    }
    AnimationClose(h);
    freeframe(frame);
    HalfCellWidth = static_cast<int16_t>(CellWidth / 2);
}

void BmpFont::ScaleSmackedFont(unsigned short w, unsigned short h)
{
    for (RADBitmap* g : Glyphs) {
        if (!g || !g->Bmp) continue;
        const unsigned short nw = static_cast<unsigned short>(std::min<int>(w, g->Bmp->w));
        const unsigned short nh = static_cast<unsigned short>(std::min<int>(h, g->Bmp->h));
        if (nw == 0 || nh == 0) continue;
        ArbScaleBmp(nullptr, g, nw, nh, 2 | 4);
        CellWidth = static_cast<int16_t>(nw);
        CellHeight = static_cast<int16_t>(nh);
    }
}

void BmpFont::TrimGlyph(int slot)
{
    if (Glyphs[slot] && !Trimmed[slot]) {
        Glyphs[slot] = BmpBounds(Glyphs[slot], 2);
        Trimmed[slot] = 1;
    }
}

bool BmpFont::FindSmackTextBmpSize(const char* text, unsigned short w, unsigned short, signed char spacing,
    unsigned long language, unsigned char noClip)
{
    if (!text || !*text || !PaletteHolder) {
        LastWidth = 20;
        RememberText(text);
        return true;
    }
    long width = 0;
    bool found = false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == ' ') {
            width += SpaceWidth;
            continue;
        }
        const unsigned short slot = LCCodeConvert(*p, language, LowerRussian, LowerGreek);
        if (slot >= BMPFONT_SLOTS) continue;
        TrimGlyph(slot);
        const RADBitmap* g = Glyphs[slot];
        if (!g) continue;
        found = true;
        if (MonoWidth == 0)
            width += W(g);
        else if (*p == ',')
            width += W(g) + CommaAdj;
        else
            width += MonoWidth;
        width += spacing;
        // Saturate rather than wrap on absurdly long texts.
        if (width > MAX_TEXT_WIDTH) width = MAX_TEXT_WIDTH;
    }
    width += spacing < 0 ? -spacing : spacing;
    LastWidth = static_cast<int>(std::max(std::min(width, static_cast<long>(MAX_TEXT_WIDTH)), 0L));
    if (noClip == 0 && w != 0 && LastWidth > w) LastWidth = w;
    RememberText(text);
    return !found;
}

int BmpFont::FindSmackedFontStringSize(const char* text, int x, int, unsigned short w, unsigned short h,
    signed char spacing, unsigned long language, unsigned char)
{
    FindSmackTextBmpSize(text, w, h, spacing, language, 0);
    int offset = 0;
    if (w || h) {
        const int box = w ? w : LastWidth;
        if (Justify == 2)
            offset = (box - LastWidth) / 2;
        else if (Justify == 1)
            offset = box - LastWidth;
    }
    LastX = x + offset;
    return LastWidth;
}

RADBitmap* BmpFont::ColoredChar(RADBitmap* target, unsigned short slot, int dr, int dg, int db, unsigned char reset)
{
    if (reset) {
        rebuildColourBlock = true;
        return nullptr;
    }
    if (slot >= BMPFONT_SLOTS || !Glyphs[slot] || !Glyphs[slot]->Bmp) return nullptr;
    RADBitmap* g = Glyphs[slot];
    RADBitmap* copy = allocframe(static_cast<unsigned long>(g->Bmp->w), static_cast<unsigned long>(g->Bmp->h), 8);
    if (!copy) return nullptr;
    blit(g->Bmp, copy->Bmp, 0, 0, 0, 0, g->Bmp->w, g->Bmp->h);
    const RADBitmap* palSource = target ? target : (PaletteHolder ? PaletteHolder : g);
    std::memcpy(copy->Pal, palSource->Pal, sizeof copy->Pal);
    const int base = (ColourIndex & 3) * 64;
    for (int y = 0; y < copy->Bmp->h; ++y)
        for (int x = 0; x < copy->Bmp->w; ++x) {
            uint8_t& v = copy->Bmp->line[y][x];
            if (v >= 1 && v <= 63) v = static_cast<uint8_t>(base + v);
        }
    if (rebuildColourBlock) {
        for (int j = 1; j <= 63; ++j) {
            const RADPalEntry& e = copy->Pal[j];
            RADPalEntry& out = copy->Pal[base + j];
            out.r = static_cast<uint8_t>(Clamp(e.r + (dr >> 2), 4, 63));
            out.g = static_cast<uint8_t>(Clamp(e.g + (dg >> 2), 4, 63));
            out.b = static_cast<uint8_t>(Clamp(e.b + (db >> 2), 4, 63));
        }
        rebuildColourBlock = false;
    }
    return copy;
}

int BmpFont::KernInLetter(RADBitmap* target, RADBitmap* glyph, int x, signed char spacing)
{
    if (!target || !target->Bmp || !glyph || !glyph->Bmp) return x + spacing;
    BITMAP* t = target->Bmp;
    BITMAP* g = glyph->Bmp;
    const int rows = std::min(t->h, g->h);
    auto columnInk = [](BITMAP* b, int col, int nrows) {
        for (int y = 0; y < nrows; ++y)
            if (b->line[y][col]) return true;
        return false;
    };
    int R = -1;
    for (int c = std::min(x, t->w - 1); c >= 0; --c)
        if (columnInk(t, c, t->h)) {
            R = c;
            break;
        }
    int k = R;
    for (int c = 0; c < g->w; ++c) {
        bool touch = false;
        for (int y = 0; y < rows && !touch; ++y) {
            // A column left of the bitmap counts as filled.
            const bool targetInk = k < 0 || k >= t->w || t->line[y][k] != 0;
            touch = targetInk && g->line[y][c] != 0;
        }
        if (touch) break;
        --k;
    }
    const int p = (R - HalfCellWidth <= k && k > 0) ? k : R;
    CopyTrans8(t, g, p + spacing, 0);
    return p + spacing + g->w;
}

RADBitmap* BmpFont::CreateSmackTextBmp(const char* text, unsigned short w, unsigned short h, signed char spacing,
    unsigned long language, unsigned char colour)
{
    if (!text || !*text) return Blank(1, 1, PaletteHolder, colour);

    ColourCount = 0;
    ColourIndex = 0;
    ColoredChar(nullptr, 0, 0, 0, 0, 1);

    if (!PaletteHolder) {
        RADBitmap* b = Blank(20, CellHeight > 0 ? CellHeight : 20, nullptr, 0);
        LastWidth = 20;
        RememberText(text);
        return b;
    }

    RADBitmap* scratch = MonoWidth ? allocframe(MonoWidth, static_cast<unsigned long>(CellHeight), 8) : nullptr;
    FindSmackTextBmpSize(text, w, h, spacing, language, 1);
    RADBitmap* out = Blank(LastWidth > 0 ? LastWidth : 20, CellHeight, PaletteHolder, 0);
    if (!out) {
        if (scratch) freeframe(scratch);
        return nullptr;
    }

    int current = 0;        // the colour code in force, 0 = none
    int blockOfCurrent = 0; // its palette block, 0 = plain colours
    int seenCodes[3] = {0, 0, 0};
    bool dropNext = false; // a code outside the table swallows the next printable byte
    bool wordStart = true;
    bool found = false;
    int x = 0;

    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const unsigned char byte = *p;
        if (byte == ' ') {
            x += SpaceWidth;
            wordStart = true;
            continue;
        }
        int code = -1;
        unsigned short slot = 0xFFFF;
        if (language != 0xFFFFFFFFUL && byte >= 3 && byte <= 30) {
            code = byte;
        } else {
            slot = LCCodeConvert(byte, language, LowerRussian, LowerGreek);
            if (language != 0xFFFFFFFFUL && slot >= 3 && slot <= 30 && !EffectOn) code = slot;
        }
        if (code >= 0) {
            if (code == 7) {
                current = 0;
                blockOfCurrent = 0;
                ColoredChar(nullptr, 0, 0, 0, 0, 1);
                continue;
            }
            if (!EffectOn) {
                current = code;
                blockOfCurrent = 0;
                for (int i = 0; i < ColourCount; ++i)
                    if (seenCodes[i] == code) blockOfCurrent = i + 1;
                if (!blockOfCurrent && ColourCount < 3) {
                    seenCodes[ColourCount++] = code;
                    blockOfCurrent = ColourCount;
                    // A new block has never been written: let its first glyph write it.
                    ColoredChar(nullptr, 0, 0, 0, 0, 1);
                }
                continue;
            }
            slot = static_cast<unsigned short>(code);
        }
        if (slot >= BMPFONT_SLOTS || !Glyphs[slot]) continue;

        RADBitmap* coloured = nullptr;
        RADBitmap* glyph = Glyphs[slot];
        if (current && !EffectOn) {
            const ColourCode* cc = FindCode(current);
            if (!cc) {
                current = 0;
                blockOfCurrent = 0;
                ColoredChar(nullptr, 0, 0, 0, 0, 1);
                dropNext = true;
            } else if (blockOfCurrent) {
                ColourIndex = static_cast<uint8_t>(blockOfCurrent);
                coloured = ColoredChar(out, slot, cc->dr, cc->dg, cc->db, 0);
                if (coloured) {
                    std::memcpy(out->Pal, coloured->Pal, sizeof out->Pal);
                    glyph = coloured;
                }
            }
        }
        if (dropNext) {
            dropNext = false;
            continue;
        }
        found = true;
        const int gw = W(glyph);
        if (!Kerning || wordStart) {
            if (MonoWidth) {
                const int cell = byte == ',' ? CommaAdj + gw : MonoWidth;
                if (gw <= cell) {
                    CopyTrans8(out->Bmp, glyph->Bmp, x + (cell - gw) / 2, 0);
                } else if (scratch) {
                    clear_to_color(scratch->Bmp, 0);
                    stretch_blit(glyph->Bmp, scratch->Bmp, 0, 0, gw, glyph->Bmp->h, 0, 0, cell, scratch->Bmp->h);
                    BITMAP* part = create_sub_bitmap(scratch->Bmp, 0, 0, cell, scratch->Bmp->h);
                    if (part) {
                        CopyTrans8(out->Bmp, part, x, 0);
                        destroy_bitmap(part);
                    }
                }
                x += cell;
            } else {
                CopyTrans8(out->Bmp, glyph->Bmp, x, 0);
                x += gw;
            }
        } else {
            x = KernInLetter(out, glyph, x, spacing);
        }
        wordStart = false;
        x += spacing;
        if (x > MAX_TEXT_WIDTH) x = MAX_TEXT_WIDTH;
        if (coloured) freeframe(coloured);
    }
    ColourIndex = 0;

    if (Kerning && found) {
        RADBitmap* trimmed = BmpBounds(out, 2 | 4);
        // Nothing left after trimming: hand back an empty bitmap of the
        // usual blank width rather than none.
        out = trimmed ? trimmed : Blank(20, CellHeight, PaletteHolder, 0);
    }
    if (out && ((w && W(out) > w) || (h && out->Bmp->h > h))) {
        const unsigned short nw = static_cast<unsigned short>(w ? std::min<int>(w, W(out)) : W(out));
        const unsigned short nh = static_cast<unsigned short>(h ? std::min<int>(h, out->Bmp->h) : out->Bmp->h);
        ArbScaleBmp(nullptr, out, nw, nh, 2 | 4);
    }
    LastWidth = W(out);
    RememberText(text);
    if (scratch) freeframe(scratch);
    return out;
}

Bitmap* BmpFont::DisplayWithSmackedFont(const char* text, int x, int y, unsigned short w, unsigned short h,
    signed char spacing, unsigned long language, unsigned char opaque, unsigned char show)
{
    Bitmap* bmp = new Bitmap(0, 0, opaque ? 0 : 1, Video, 16);
    RADBitmap* t = CreateSmackTextBmp(text, w, h, spacing, language, 0);
    int offset = 0;
    if (t && (w || h)) {
        const int bw = w ? w : W(t);
        const int bh = h ? h : t->Bmp->h;
        RADBitmap* box = Blank(bw, bh, t, 0);
        if (box) {
            if (Justify == 2)
                offset = (bw - W(t)) / 2;
            else if (Justify == 1)
                offset = bw - W(t);
            if (offset < 0) offset = 0;
            blit(t->Bmp, box->Bmp, 0, 0, offset, 0, W(t), t->Bmp->h);
            freeframe(t);
            t = box;
        }
    }
    LastX = x + offset;
    bmp->AssignSmack(t);
    if (show) {
        if (EffectOn) bmp->SetColorEffect(EffectR, EffectG, EffectB, BME_COLORIZE);
        bmp->DisplaySmack(static_cast<unsigned short>(x), static_cast<unsigned short>(y), 64);
        delete bmp;
        return nullptr;
    }
    bmp->ConvertSmack(0);
    if (bmp->Frame8) freeframe(bmp->Frame8);
    bmp->Frame8 = nullptr;
    if (EffectOn) bmp->Colorize(EffectR, EffectG, EffectB);
    return bmp;
}

void BmpFont::DisplaySmackScore(int value, int x, int y, unsigned short w, signed char, unsigned char opaque)
{
    if (!PaletteHolder) return;
    const bool wasMono = MonoWidth != 0;
    if (!wasMono) {
        constexpr int zeroSlot = '0' - 1;
        TrimGlyph(zeroSlot);
        const int digitWidth = Glyphs[zeroSlot] ? W(Glyphs[zeroSlot]) : CellWidth;
        MonoSpaceOn(static_cast<unsigned char>(Clamp(digitWidth, 1, 255)));
    }
    const uint8_t previous = Justify;
    SetJustify(1, 0);
    char text[32];
    CommaStr(text, static_cast<unsigned long>(static_cast<unsigned int>(value)));
    DisplayWithSmackedFont(text, x, y, w, static_cast<unsigned short>(CellHeight), 0, CurrentLanguage(), opaque, 1);
    Justify = previous;
    if (!wasMono) MonoSpaceOff();
}
