// Text bitmaps, number formatting, the loading animation, the full-screen
// wipes, the 16-bit fade and the release of the shared pictures.
#include "TextBitmaps.h"

#include <allegro.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Bitmap.h"
#include "Fonts.h"
#include "Graphics.h"
#include "MenuDefs.h"
#include "ProgramReport.h"
#include "TextFit.h"
#include "TextSystem.h"
#include "World.h"
#include "kglob.h"
#include "DisplayCall.h"

namespace {

// The wipes' steps and literal bounds are fitted to 640 by 480, such as 608 + 32 = 640, so a new
// size means changing them too.
constexpr int kWipeW = 640;
constexpr int kWipeH = 480;
constexpr int kLoaderLastFrame = 26;

// The frame the next loader call shows; it is kept between calls and stops at the last frame.
int LoaderCounter = 0;

// Each frame is loaded, drawn and deleted again, so none stays listed with the world. The name
// goes through a local buffer because LoadBmp takes a char pointer that is not const; names over
// 63 characters are cut.
void ShowLoaderFrameThroughWorld(const char* name, int x, int y)
{
    WorldClass* w = KGlob.World;
    if (!w) return;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s", name);
    Bitmap* b = w->LoadBmp(buf, 1, 1.0f);
    if (!b) return;
    b->Display(x, y, 1);
    w->DeleteBmp(b, 0);
}

void Pause(int ms)
{
    // A negative value cast to unsigned would turn into a rest of weeks.
    if (ms > 0) rest(static_cast<unsigned>(ms));
}

// A scratch bitmap the size of the wipe area; null when memory ran out.
BITMAP* Scratch()
{
    return create_bitmap_ex(16, kWipeW, kWipeH);
}

// Copies one row range of src to dst at the same place.
void CopyRows(BITMAP* src, BITMAP* dst, int y, int h)
{
    blit(src, dst, 0, y, 0, y, kWipeW, h);
}

} // namespace

// Can be pointed at another way of showing a frame. When null, loader draws nothing but still
// counts on.
void (*LoaderShow)(const char* name, int x, int y) = ShowLoaderFrameThroughWorld;

bool DrawTextInto(Bitmap* bmp, const char* text, int w, int h, bool a, bool b)
{
    if (!bmp || !textSystem) return false;
    if (!text) text = "";
    // The engine cuts what does not fit its box (translations run long, its
    // fonts run wide), so a text that overflows is drawn smaller; the
    // description the caller set stays for its next texts.
    const TextDesc nominal = textSystem->GetCurrentTextDescription();
    TextDesc fitted = nominal;
    const std::string shown = FitTextToBox(*textSystem, text, b, fitted, w, h);
    unsigned char* colour = nullptr;
    unsigned char* alpha = nullptr;
    const bool drawn = textSystem->GetSpriteChannels(shown.c_str(), &colour, &alpha, w, h, a, b);
    // Put back before the result is tested, so a failed drawing also leaves the caller's
    // description in place.
    textSystem->SetTextDescription(nominal);
    if (!drawn) return false;
    bmp->TTFtoCData(colour, alpha, w, h);
    // Marked as a text, so that where a sprite places it can be checked
    // against the screen (only for the report: the name has no other use).
    if (ProgramReportOn()) bmp->AssignName((kTextPictureMark + std::string(text)).c_str());
    return true;
}

// The result is not null even when nothing could be drawn: it then stays the empty 0 by 0 bitmap.
// It is not listed with the world, so the caller deletes it directly, as unload_global_bitmaps
// does with the menu labels.
Bitmap* CreateText(const char* text, int w, int h, bool a, bool b)
{
    Bitmap* bmp = new Bitmap(0, 0, 0, nullptr, 16);
    if (!textSystem) {
        std::fprintf(stderr, "CreateText: no text engine; \"%s\" left blank\n", text ? text : "");
        return bmp;
    }
    DrawTextInto(bmp, text, w, h, a, b);
    return bmp;
}

Bitmap* CreateText8(const char* text, int w, int h, bool a, bool compress)
{
    Bitmap* bmp = new Bitmap(w, h, 0, &KGlob.Video, 16);
    if (!textSystem) {
        std::fprintf(stderr, "CreateText8: no text engine; \"%s\" left blank\n", text ? text : "");
        return bmp;
    }
    const TextDesc nominal = textSystem->GetCurrentTextDescription();
    TextDesc fitted = nominal;
    const std::string shown = FitTextToBox(*textSystem, text, true, fitted, w, h);
    BITMAP* text8 = textSystem->GetText8(shown.c_str(), w, h, a);
    textSystem->SetTextDescription(nominal);
    if (text8 && bmp->AllegBmp) {
        // The text comes as 8-bit pixels, and Allegro's blit turns them into the target's colours
        // through the selected palette. The grey palette is therefore in force only for this copy.
        select_palette(greypal);
        blit(text8, bmp->AllegBmp, 0, 0, 0, 0, w, h);
        unselect_palette();
    }
    if (compress) bmp->Compress(true);
    if (ProgramReportOn()) bmp->AssignName((kTextPictureMark + std::string(text ? text : "")).c_str());
    return bmp;
}

// The extra arguments are never read: text is drawn as it stands, not used as a format.
Bitmap* CreateTextToo(char* text, int w, int h, ...)
{
    Bitmap* bmp = new Bitmap(0, 0, 0, nullptr, 16);
    // The front end's plain bitmap font is the first of the shared set.
    BmpFont* font = KGraphics::Fonts[0];
    if (!font) {
        std::fprintf(stderr, "CreateTextToo: no bitmap font loaded; \"%s\" left blank\n", text ? text : "");
        return bmp;
    }
    bmp->CreateSmackTextBox(text ? text : "", font, -1, static_cast<unsigned short>(w), static_cast<unsigned short>(h),
        static_cast<unsigned long>(-1));
    return bmp;
}

// Works in one pass over the input, so the ampersand of an inserted entity is not escaped again.
// Quotes pass through unchanged, and null gives an empty string.
std::string EscapeMarkup(const char* text)
{
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        switch (*p) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += *p;
        }
    }
    return out;
}

// Returns a static buffer that the next call overwrites, so a caller that needs two numbers at
// once must copy the first. For 1234567 the loop builds ",567", then ",234,567", and the remaining
// 1 is put in front.
char* format_comma(unsigned long n)
{
    static char result[32];
    if (n == 0) {
        std::strcpy(result, "0");
        return result;
    }
    char built[32] = "";
    char next[32];
    while (n >= 1000) {
        // An unsigned long has at most six groups of three digits after its
        // first: built never passes 24 characters.
        std::snprintf(next, sizeof next, ",%03lu%.24s", n % 1000, built);
        // Each step reads built while writing, so the text is put together in next: snprintf must
        // not write over its own argument.
        std::strcpy(built, next);
        n /= 1000;
    }
    std::snprintf(result, sizeof result, "%lu%.24s", n, built);
    return result;
}

// Mode 1 starts again at frame 0 and mode 2 jumps to frame 26; other modes go on from the last
// call. A call with mode 1 shows load/load0000 and leaves the counter at 1. Once at 26, further
// calls repeat that frame.
void loader(int mode, int x, int y)
{
    if (mode == 1) LoaderCounter = 0;
    if (mode == 2) LoaderCounter = kLoaderLastFrame;
    char name[32];
    std::snprintf(name, sizeof name, "load/load%04d", LoaderCounter);
    if (LoaderShow) LoaderShow(name, x, y);
    if (LoaderCounter <= kLoaderLastFrame - 1) ++LoaderCounter;
}

// Level 32 leaves the picture as it is and level 0 makes it black. The faded copy is finished in
// memory and reaches dst in a single blit, so src is not changed unless it is also dst.
void Fade16To(BITMAP* dst, BITMAP* src, int level, int x, int y)
{
    if (!dst || !src || bitmap_color_depth(src) != 16) return;
    // Read from or drawn onto the screen: each pixel asks the X server.
    const DisplayCall call(is_screen_bitmap(dst) || is_screen_bitmap(src));
    if (!call) return;
    // Above 32 a scaled colour field would spill into the one beside it.
    if (level < 0) level = 0;
    if (level > 32) level = 32;
    const uint32_t lv = static_cast<uint32_t>(level);
    BITMAP* faded = create_bitmap_ex(16, src->w, src->h);
    if (!faded) return;
    // Only a memory bitmap's rows can be read straight through line; others go through getpixel.
    const bool direct = is_memory_bitmap(src);
    for (int row = 0; row < src->h; ++row) {
        uint16_t* out = reinterpret_cast<uint16_t*>(faded->line[row]);
        // Takes two pixels at a time. In a picture of odd width the last pixel is paired with a
        // zero that is not written back.
        for (int col = 0; col < src->w; col += 2) {
            uint32_t lo, hi = 0;
            if (direct) {
                const uint16_t* in = reinterpret_cast<const uint16_t*>(src->line[row]);
                lo = in[col];
                if (col + 1 < src->w) hi = in[col + 1];
            } else {
                lo = static_cast<uint32_t>(getpixel(src, col, row)) & 0xFFFF;
                if (col + 1 < src->w) hi = static_cast<uint32_t>(getpixel(src, col + 1, row)) & 0xFFFF;
            }
            // Both pixels in one word: the masks keep every field of one
            // pixel clear of its neighbour's while the word is scaled.
            const uint32_t p = lo | (hi << 16);
            // The first mask holds red and blue of the low pixel and green of the high one, the
            // second mask the rest. The second part is shifted before it is multiplied, since its
            // top field would otherwise overflow 32 bits. At level 16 a white pixel, 0xFFFF, gives
            // 0x780F from the first part and 0x03E0 from the second, together 0x7BEF.
            const uint32_t q
                = ((p & 0x07E0F81Fu) * lv >> 5 & 0x07E0F81Fu) | (((p & 0xF81F07E0u) >> 5) * lv & 0xF81F07E0u);
            out[col] = static_cast<uint16_t>(q & 0xFFFF);
            if (col + 1 < src->w) out[col + 1] = static_cast<uint16_t>(q >> 16);
        }
    }
    blit(faded, dst, 0, 0, x, y, faded->w, faded->h);
    destroy_bitmap(faded);
}

void Fade16(BITMAP* src, int level, int x, int y)
{
    Fade16To(screen, src, level, x, y);
}

// Returns only when the whole wipe has run. Just types 4 and 7 pause between steps; the others go
// as fast as they can draw. A type without a case draws nothing.
void WipeOnto(BITMAP* dst, unsigned char type, BITMAP* src)
{
    // The doors (15) open on what the screen shows: the game start passes
    // no picture for them.
    const bool drawsSrc = type != 15;
    if (!dst || (drawsSrc && !src)) return;
    if ((drawsSrc && (src->w < kWipeW || src->h < kWipeH || bitmap_color_depth(src) != 16)) || dst->w < kWipeW
        || dst->h < kWipeH) {
        std::fprintf(stderr, "Wipes: a %dx%d picture cannot be wiped onto a %dx%d screen; skipped\n", src ? src->w : 0,
            src ? src->h : 0, dst->w, dst->h);
        return;
    }
    switch (type) {
    case 0:
        // Even rows come in from the right edge and odd rows from the left, 32 pixels further each
        // step.
        for (int w = 0; w <= kWipeW; w += 32)
            for (int y = 0; y < kWipeH; ++y) {
                if (y % 2 == 0)
                    blit(src, dst, 0, y, kWipeW - w, y, w, 1);
                else
                    blit(src, dst, kWipeW - w, y, 0, y, w, 1);
            }
        break;
    case 1:
        for (int w = 0; w <= kWipeW; w += 32)
            for (int y = 0; y < kWipeH; ++y) blit(src, dst, kWipeW - w, y, 0, y, w, 1);
        break;
    case 2:
        // Opens from the middle line: at i = 15 the whole picture is squeezed into 240 rows
        // starting at row 120, and at i = 30 it fills all 480.
        for (int i = 0; i <= 30; ++i)
            if (i > 0) stretch_blit(src, dst, 0, 0, kWipeW, kWipeH, 0, 8 * (30 - i), kWipeW, 16 * i);
        break;
    case 3:
        // Slides the new picture up over the old one from the bottom edge; type 5 brings it down
        // from the top.
        for (int h = 0; h <= 464; h += 16) blit(src, dst, 0, 0, 0, kWipeH - h, kWipeW, h);
        break;
    case 4:
        // Each pass draws one row out of every 32, the next pass the row below.
        for (int k = 0; k < 32; ++k) {
            for (int y = k; y < kWipeH - k; y += 32) CopyRows(src, dst, y, 1);
            Pause(10);
        }
        break;
    case 5:
        for (int h = 0; h <= 464; h += 16) blit(src, dst, 0, kWipeH - h, 0, 0, kWipeW, h);
        break;
    case 6:
        for (int w = 0; w <= kWipeW; w += 32)
            for (int y = 0; y < kWipeH; ++y) blit(src, dst, 0, y, kWipeW - w, y, w, 1);
        break;
    case 7:
        for (int y = 0; y < kWipeH; y += 4) CopyRows(src, dst, y, 1);
        Pause(100);
        for (int y = 2; y < kWipeH; y += 4) CopyRows(src, dst, y, 1);
        Pause(100);
        break;
    case 8: {
        BITMAP* old = Scratch();
        if (!old) break;
        // Every fade step starts from this untouched copy; fading dst itself again and again would
        // darken it much faster.
        blit(dst, old, 0, 0, 0, 0, kWipeW, kWipeH);
        // A step of 2 gives 16 levels each way, a step of 4 gives 8.
        const int step = EditionIsDunro() ? 2 : 4;
        for (int level = 32; level > 0; level -= step) Fade16To(dst, old, level, 0, 0);
        for (int level = 0; level < 32; level += step) Fade16To(dst, src, level, 0, 0);
        destroy_bitmap(old);
        break;
    }
    case 9:
    case 10: {
        BITMAP* work = Scratch();
        BITMAP* moved = Scratch();
        if (work && moved) {
            blit(dst, work, 0, 0, 0, 0, kWipeW, kWipeH);
            // Pushes the old picture out: each step shifts the last frame by 32 pixels and fills
            // the freed side from src. Type 9 moves to the right, type 10 to the left.
            for (int w = 0; w <= 608; w += 32) {
                clear_bitmap(moved);
                if (type == 9) {
                    blit(work, moved, 0, 0, 32, 0, kWipeW - 32, kWipeH);
                    blit(src, moved, kWipeW - (w + 32), 0, 0, 0, w + 32, kWipeH);
                } else {
                    blit(work, moved, 32, 0, 0, 0, kWipeW - 32, kWipeH);
                    blit(src, moved, 0, 0, kWipeW - (w + 32), 0, w + 32, kWipeH);
                }
                blit(moved, work, 0, 0, 0, 0, kWipeW, kWipeH);
                blit(work, dst, 0, 0, 0, 0, kWipeW, kWipeH);
            }
        }
        // Either bitmap may have been made when the other failed, so each is tested by itself.
        if (work) destroy_bitmap(work);
        if (moved) destroy_bitmap(moved);
        break;
    }
    case 11: {
        BITMAP* old = Scratch();
        BITMAP* work = Scratch();
        if (old && work) {
            blit(dst, old, 0, 0, 0, 0, kWipeW, kWipeH);
            for (int i = 0; i < 20; ++i) {
                const int x0 = 320 - 16 * i, y0 = 240 - 12 * i;
                // Starting again from the old picture and showing only the finished frame keeps
                // half-drawn steps off dst. The box grows from the centre: at i = 10 it is 320 by
                // 240 at 160, 120.
                blit(old, work, 0, 0, 0, 0, kWipeW, kWipeH);
                if (i > 0) stretch_blit(src, work, 0, 0, kWipeW, kWipeH, x0, y0, 2 * (320 - x0), 2 * (240 - y0));
                blit(work, dst, 0, 0, 0, 0, kWipeW, kWipeH);
            }
        }
        if (old) destroy_bitmap(old);
        if (work) destroy_bitmap(work);
        break;
    }
    case 12:
    case 13: {
        BITMAP* work = Scratch();
        BITMAP* moved = Scratch();
        if (work && moved) {
            blit(dst, work, 0, 0, 0, 0, kWipeW, kWipeH);
            // The same push as types 9 and 10, by 16 rows: type 12 moves down, type 13 up.
            for (int h = 0; h <= 448; h += 16) {
                clear_bitmap(moved);
                if (type == 12) {
                    blit(work, moved, 0, 0, 0, 16, kWipeW, kWipeH - 16);
                    blit(src, moved, 0, kWipeH - (h + 16), 0, 0, kWipeW, h + 16);
                } else {
                    blit(work, moved, 0, 16, 0, 0, kWipeW, kWipeH - 16);
                    blit(src, moved, 0, 0, 0, kWipeH - (h + 16), kWipeW, h + 16);
                }
                blit(moved, work, 0, 0, 0, 0, kWipeW, kWipeH);
                blit(work, dst, 0, 0, 0, 0, kWipeW, kWipeH);
            }
        }
        if (work) destroy_bitmap(work);
        if (moved) destroy_bitmap(moved);
        break;
    }
    case 14:
    case 18:
    case 27:
    case 36:
    case 45:
        // Rows 0 to 106 are left untouched; below them alternate rows come in from opposite sides.
        for (int w = 0; w <= kWipeW; w += 32)
            for (int y = 107; y < kWipeH; ++y) {
                if ((y - 107) % 2 == 0)
                    blit(src, dst, kWipeW - w, y, 0, y, w, 1);
                else
                    blit(src, dst, 0, y, kWipeW - w, y, w, 1);
            }
        break;
    case 15: {
        // The doors open on what the screen showed; src is not drawn.
        constexpr int split = 286;
        BITMAP* old = Scratch();
        if (!old) break;
        blit(dst, old, 0, 0, 0, 0, kWipeW, kWipeH);
        // The halves part at column 286. At d = 36 the gap covers columns 250 to 321, the left
        // half has lost its first 36 columns and the right half starts at 322. The left half is
        // gone from d = 288 on, the right one at 360, which leaves everything black.
        for (int d = 0; d <= 360; d += 36) {
            // rectfill swaps reversed corners, so the empty gap of the
            // first step must not reach it.
            if (d > 0) rectfill(dst, split - d, 0, split + d - 1, kWipeH - 1, 0);
            if (d < split) blit(old, dst, d, 0, 0, 0, split - d, kWipeH);
            if (d < kWipeW - split) blit(old, dst, split, 0, split + d, 0, kWipeW - split - d, kWipeH);
        }
        destroy_bitmap(old);
        break;
    }
    default:
        break;
    }
}

void Wipes(unsigned char type, BITMAP* src, bool always)
{
    if (!always && !EditionIsDunro()) return;
    if (!screen) return;
    {
        // Lives only in this block, so it has ended before CheckGrab runs. Type 8 makes further
        // ones inside it through Fade16To, so they must be able to nest.
        const DisplayCall call;
        if (!call) return;
        acquire_screen();
        WipeOnto(screen, type, src);
        release_screen();
    }
    CheckGrab(-1);
}

namespace {

// Clears the caller's pointer as well, so a second release finds nothing to free.
void DropShared(Bitmap*& b)
{
    if (!b) return;
    if (KGlob.World)
        KGlob.World->DeleteBmp(b, 0);
    else
        delete b;
    b = nullptr;
}

} // namespace

void unload_global_bitmaps()
{
    DropShared(MelvexLogo);
    DropShared(ReleaseLogo);
    DropShared(pickbutton);
    DropShared(uparrowBmp);
    DropShared(dnarrowBmp);
    DropShared(button01lit);
    DropShared(VelaMasterBmp);
    // The two menu labels are rendered texts, never listed in the world.
    delete MenuBmp;
    MenuBmp = nullptr;
    delete MenuBmpWhite;
    MenuBmpWhite = nullptr;
    // Taken by reference so that the array's own entries become null.
    for (Bitmap*& logo : GameLogos) DropShared(logo);
}
