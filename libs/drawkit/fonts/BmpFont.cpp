// Bitmap fonts: glyphs are the frames of an FLC file, composed into 8-bit
// text bitmaps with kerning, monospacing and colour codes.
#include <allegro.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Bitmap.h"
#include "Fonts.h"
#include "Formatting.h"
#include "NVRAMImage.h"
#include "PaletteFrames.h"
#include "ProgramReport.h"
#include "RADBitmap.h"
#include "TextFit.h"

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

namespace {

// A pixel of a glyph counts as its letter where it is at least half
// covered (its grey level, whatever colour block it was moved to), as the
// text check counts a text's letters.
bool Strong(uint8_t v)
{
    return (v & 63) >= 32;
}

// True when the glyph drawn with its left edge at column at would meet the
// letters already in target: a letter pixel of it beside, above, below or
// corner to corner with one of theirs, or any pixel of it on one of theirs.
bool Meets(BITMAP* t, BITMAP* g, int at)
{
    const int rows = std::min(t->h, g->h);
    for (int y = 0; y < rows; ++y)
        for (int c = 0; c < g->w; ++c) {
            const uint8_t v = g->line[y][c];
            if (!v) continue;
            const int tx = at + c;
            if (tx >= 0 && tx < t->w && Strong(t->line[y][tx])) return true;
            if (!Strong(v)) continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int yy = y + dy, xx = tx + dx;
                    if (yy >= 0 && yy < rows && xx >= 0 && xx < t->w && Strong(t->line[yy][xx])) return true;
                }
        }
    return false;
}

// Where a glyph goes that would stand at column at: there, or as few
// columns right of it as keep a clear pixel between it and the letters
// before it.
int ClearOf(BITMAP* t, BITMAP* g, int at)
{
    for (int step = 0; step < 8 && at + step < t->w; ++step)
        if (!Meets(t, g, at + step)) return at + step;
    return at;
}

// The first two letters that meet once the text of gridW x gridH (owner:
// whose letter each pixel is, -1 none) is shown from its first fromW x
// fromH pixels squeezed into toW x toH: on one pixel, or side by side,
// above one another or corner to corner. Empty when none do.
std::string MeetingLetters(const std::vector<int16_t>& owner, int gridW, int gridH, int fromW, int fromH, int toW,
    int toH, const std::string& letters)
{
    if (owner.empty() || fromW <= 0 || fromH <= 0 || toW <= 0 || toH <= 0) return "";
    std::vector<int16_t> shown(static_cast<size_t>(toW) * static_cast<size_t>(toH), -1);
    auto pair = [&](int a, int b) {
        if (a > b) std::swap(a, b);
        std::string p;
        p += letters[static_cast<size_t>(a)];
        p += letters[static_cast<size_t>(b)];
        return p;
    };
    for (int y = 0; y < std::min(gridH, fromH); ++y)
        for (int x = 0; x < std::min(gridW, fromW); ++x) {
            const int16_t who = owner[static_cast<size_t>(y) * static_cast<size_t>(gridW) + static_cast<size_t>(x)];
            if (who < 0) continue;
            int16_t& at = shown[static_cast<size_t>(y * toH / fromH) * static_cast<size_t>(toW)
                + static_cast<size_t>(x * toW / fromW)];
            if (at >= 0 && at != who) return pair(at, who);
            at = who;
        }
    for (int y = 0; y < toH; ++y)
        for (int x = 0; x < toW; ++x) {
            const int16_t who = shown[static_cast<size_t>(y) * static_cast<size_t>(toW) + static_cast<size_t>(x)];
            if (who < 0) continue;
            for (int dy = 0; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int yy = y + dy, xx = x + dx;
                    if ((dy == 0 && dx <= 0) || yy >= toH || xx < 0 || xx >= toW) continue;
                    const int16_t other
                        = shown[static_cast<size_t>(yy) * static_cast<size_t>(toW) + static_cast<size_t>(xx)];
                    if (other >= 0 && other != who) return pair(who, other);
                }
        }
    return "";
}

} // namespace

// The kerning moves a letter left into the room the letter before leaves
// it ("To", "AV"), but keeps a clear pixel between their letters, and it
// takes back at most a third of the narrower of the two: a pull into any
// room there is put "7:00" 's colon inside the 7 and ran the letters of
// the winners pictures together.
int BmpFont::KernInLetter(RADBitmap* target, RADBitmap* glyph, int x, signed char spacing)
{
    if (!target || !target->Bmp || !glyph || !glyph->Bmp) return x + spacing;
    BITMAP* t = target->Bmp;
    BITMAP* g = glyph->Bmp;
    auto columnInk = [](BITMAP* b, int col) {
        for (int y = 0; y < b->h; ++y)
            if (b->line[y][col]) return true;
        return false;
    };
    int R = -1;
    for (int c = std::min(x, t->w - 1); c >= 0; --c)
        if (columnInk(t, c)) {
            R = c;
            break;
        }
    const int plain = R + 1;
    const int tuck = std::min<int>(HalfCellWidth, std::min(PreviousLetterWidth, g->w) / 3);
    int p = ClearOf(t, g, plain);
    while (p > plain - tuck && p > 0 && !Meets(t, g, p - 1)) --p;
    // A spacing below nothing would bring them back together.
    const int at = spacing > 0 ? p + spacing : p;
    CopyTrans8(t, g, at, 0);
    return at + g->w;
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
    const int sized = LastWidth;
    // Room for the clear columns kept between letters that would meet.
    const long slack = 2 * static_cast<long>(std::strlen(text)) + 8;
    RADBitmap* out = Blank(
        static_cast<int>(std::min<long>(std::max(sized, 20) + slack, MAX_TEXT_WIDTH)), CellHeight, PaletteHolder, 0);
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
    // Whose letter each pixel is (only while the report is on, for the check
    // of letters that meet after a squeeze), and the byte of each letter.
    const bool checking = ProgramReportOn();
    std::vector<int16_t> owner;
    if (checking) owner.assign(static_cast<size_t>(out->Bmp->w) * static_cast<size_t>(out->Bmp->h), -1);
    std::string letters;
    auto own = [&](BITMAP* drawn, int at) {
        if (!checking || letters.size() >= 0x7FFF) return;
        for (int y = 0; y < std::min(drawn->h, out->Bmp->h); ++y)
            for (int c = 0; c < drawn->w; ++c)
                if (at + c >= 0 && at + c < out->Bmp->w && drawn->line[y][c] && Strong(drawn->line[y][c]))
                    owner[static_cast<size_t>(y) * static_cast<size_t>(out->Bmp->w) + static_cast<size_t>(at + c)]
                        = static_cast<int16_t>(letters.size());
        letters += static_cast<char>(0);
    };
    LettersMet.clear();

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
                // A glyph never fills its cell: a clear column stays on each
                // side, so two wide letters side by side (WW) stay two.
                const int room = std::min<int>(cell > 2 ? cell - 2 : cell, scratch ? scratch->Bmp->w : cell);
                if (gw <= room) {
                    CopyTrans8(out->Bmp, glyph->Bmp, x + (cell - gw) / 2, 0);
                    own(glyph->Bmp, x + (cell - gw) / 2);
                } else if (scratch) {
                    clear_to_color(scratch->Bmp, 0);
                    stretch_blit(glyph->Bmp, scratch->Bmp, 0, 0, gw, glyph->Bmp->h, 0, 0, room, scratch->Bmp->h);
                    BITMAP* part = create_sub_bitmap(scratch->Bmp, 0, 0, room, scratch->Bmp->h);
                    if (part) {
                        CopyTrans8(out->Bmp, part, x + (cell - room) / 2, 0);
                        own(part, x + (cell - room) / 2);
                        destroy_bitmap(part);
                    }
                }
                x += cell;
            } else {
                const int at = ClearOf(out->Bmp, glyph->Bmp, x);
                CopyTrans8(out->Bmp, glyph->Bmp, at, 0);
                own(glyph->Bmp, at);
                x = at + gw;
            }
        } else {
            x = KernInLetter(out, glyph, x, spacing);
            own(glyph->Bmp, x - gw);
        }
        if (checking && !letters.empty()) letters.back() = static_cast<char>(byte);
        PreviousLetterWidth = gw;
        wordStart = false;
        x += spacing;
        if (x > MAX_TEXT_WIDTH) x = MAX_TEXT_WIDTH;
        if (coloured) freeframe(coloured);
    }
    ColourIndex = 0;

    const int composedW = W(out), composedH = out->Bmp->h;
    if (Kerning && found) {
        RADBitmap* trimmed = BmpBounds(out, 2 | 4);
        // Nothing left after trimming: hand back an empty bitmap of the
        // usual blank width rather than none.
        out = trimmed ? trimmed : Blank(20, CellHeight, PaletteHolder, 0);
    } else if (out) {
        // As wide as sized, or to the last letter a clear column moved on.
        int right = sized;
        for (int c = W(out) - 1; c >= sized; --c) {
            bool ink = false;
            for (int y = 0; y < out->Bmp->h && !ink; ++y) ink = out->Bmp->line[y][c] != 0;
            if (ink) {
                right = c + 1;
                break;
            }
        }
        if (right > 0 && right < W(out)) {
            RADBitmap* cut = Blank(right, out->Bmp->h, out, 0);
            if (cut) {
                blit(out->Bmp, cut->Bmp, 0, 0, 0, 0, right, out->Bmp->h);
                freeframe(out);
                out = cut;
            }
        }
    }
    if (out && ((w && W(out) > w) || (h && out->Bmp->h > h))) {
        const unsigned short nw = static_cast<unsigned short>(w ? std::min<int>(w, W(out)) : W(out));
        const unsigned short nh = static_cast<unsigned short>(h ? std::min<int>(h, out->Bmp->h) : out->Bmp->h);
        const int fromW = W(out), fromH = out->Bmp->h;
        ArbScaleBmp(nullptr, out, nw, nh, 2 | 4);
        if (checking) LettersMet = MeetingLetters(owner, composedW, composedH, fromW, fromH, nw, nh, letters);
    } else if (checking && out) {
        LettersMet = MeetingLetters(owner, composedW, composedH, W(out), out->Bmp->h, W(out), out->Bmp->h, letters);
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
    // The text check (the census sets it) is told of letters that meet.
    static const bool asked = std::getenv("KORBA_TEXT_OVERLAPS") != nullptr;
    if (asked && !LettersMet.empty() && t) {
        const std::string with = "its letters touching (\"" + LettersMet + "\")";
        ReportTextOverlap(text, x, y, W(t), t->Bmp->h, with.c_str());
    }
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
        // A clear column each side of the widest digit: no digit fills its cell.
        MonoSpaceOn(static_cast<unsigned char>(Clamp(digitWidth + 2, 1, 255)));
    }
    const uint8_t previous = Justify;
    SetJustify(1, 0);
    char text[32];
    CommaStr(text, static_cast<unsigned long>(static_cast<unsigned int>(value)));
    DisplayWithSmackedFont(text, x, y, w, static_cast<unsigned short>(CellHeight), 0, CurrentLanguage(), opaque, 1);
    Justify = previous;
    if (!wasMono) MonoSpaceOff();
}
