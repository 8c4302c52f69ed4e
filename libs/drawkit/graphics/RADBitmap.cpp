// The RADBitmap records and the screen routines of the module interface.
#include "RADBitmap.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "PaletteFrames.h"
#include "VideoClass.h"
#include "hostkit.h"

using namespace fontlayer;

// Flat view of the 32 x 32 x 32 table built by CreateRGBMap, or null while there is none.
// BitmapFromScreen tests it to choose between table lookup and a plain blit.
unsigned char* orvel_rgb_map = nullptr;
// A second reference to a record, not a separate owner: freeframe resets it when that record is
// released, so it can't be left dangling.
RADBitmap* anisubscreen = nullptr;
// Number of passes ScreenFadeOutClear makes, so a larger value gives a finer and longer fade. Zero
// is accepted and handled there as one pass.
unsigned short fadespeed = 16;

namespace {

// Larger requests are refused rather than handed to the allocator: sizes
// come from files and module arguments and must not wrap.
constexpr unsigned long MAX_SIDE = 8192;

BITMAP* TheScreen()
{
    return VideoClass::ScreenBitmap();
}

int Depth(const RADBitmap* b)
{
    return (b && b->Bmp) ? bitmap_color_depth(b->Bmp) : 0;
}

// Also false for a null record or one without a bitmap, because Depth gives 0 for those. Callers
// rely on this as their null check before touching line[].
bool Is8(const RADBitmap* b)
{
    return Depth(b) == 8;
}

// Coordinates arrive unsigned, so on a 64-bit long a negative value passed by a caller shows up as
// a huge number and becomes 0x7fffffff, far outside the surface, instead of wrapping to a small
// coordinate.
int ClipInt(unsigned long v)
{
    return v > 0x7fffffffUL ? 0x7fffffff : static_cast<int>(v);
}

// Draws b on bmp at x, y through pal, skipping index skip (-1: none).
void Draw8Through(BITMAP* bmp, RADBitmap* b, int x, int y, const RADPalEntry* pal, int skip)
{
    if (!bmp || !b || !b->Bmp) return;
    if (!Is8(b)) {
        // Deeper bitmaps hold colours, not indices, so pal has no role here. A non-negative skip
        // merely selects masked_blit, which leaves out Allegro's mask colour for that depth.
        if (skip < 0)
            blit(b->Bmp, bmp, 0, 0, x, y, b->Bmp->w, b->Bmp->h);
        else
            masked_blit(b->Bmp, bmp, 0, 0, x, y, b->Bmp->w, b->Bmp->h);
        return;
    }
    // Between two 8-bit surfaces the indices are copied unchanged and pal isn't consulted; the
    // active palette decides how they look.
    if (bitmap_color_depth(bmp) == 8) {
        if (skip == 0)
            CopyTrans8(bmp, b->Bmp, x, y);
        else
            blit(b->Bmp, bmp, 0, 0, x, y, b->Bmp->w, b->Bmp->h);
        return;
    }
    uint16_t lut[256];
    // Converting the 256 entries once up front leaves a single table lookup per pixel for 16-bit
    // targets.
    for (int i = 0; i < 256; ++i) lut[i] = Pixel565(pal[i], i);
    const bool is16 = bitmap_color_depth(bmp) == 16;
    for (int sy = 0; sy < b->Bmp->h; ++sy) {
        const int ty = sy + y;
        // The loops write straight into bmp->line, so clipping has to be done by hand. ct and cl
        // are inclusive, cb and cr exclusive, as Allegro stores them.
        if (ty < bmp->ct || ty >= bmp->cb) continue;
        for (int sx = 0; sx < b->Bmp->w; ++sx) {
            const int tx = sx + x;
            if (tx < bmp->cl || tx >= bmp->cr) continue;
            const int v = b->Bmp->line[sy][sx];
            if (v == skip) continue;
            if (is16)
                reinterpret_cast<uint16_t*>(bmp->line[ty])[tx] = lut[v];
            else
                putpixel(bmp, tx, ty,
                    makecol_depth(bitmap_color_depth(bmp), Scale6(pal[v].r), Scale6(pal[v].g), Scale6(pal[v].b)));
        }
    }
}

} // namespace

// Returns a record the caller owns and must release with freeframe, or null after printing a
// message. A new record has all pixels at 0 and starts with the current hardware palette.
RADBitmap* allocframe(unsigned long w, unsigned long h, int depth)
{
    // Passing this test also makes the later casts to int lossless, since neither side can exceed
    // 8192.
    if (w == 0 || h == 0 || w > MAX_SIDE || h > MAX_SIDE
        || (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32)) {
        std::printf("Unable to allocate bitmap\n");
        return nullptr;
    }
    RADBitmap* b = static_cast<RADBitmap*>(std::calloc(1, sizeof(RADBitmap)));
    if (!b) {
        std::printf("Unable to allocate bitmap\n");
        return nullptr;
    }
    b->Bmp = create_bitmap_ex(depth, static_cast<int>(w), static_cast<int>(h));
    if (!b->Bmp) {
        std::free(b);
        std::printf("Unable to allocate bitmap\n");
        return nullptr;
    }
    // create_bitmap_ex leaves the pixel memory uninitialised, so without this the record would
    // show leftover data.
    clear_to_color(b->Bmp, 0);
    b->Width = static_cast<uint32_t>(w);
    b->Height = static_cast<uint32_t>(h);
    GetHardwarePalette(b->Pal);
    return b;
}

RADBitmap* BitmapAlloc(unsigned long w, unsigned long h, unsigned char depth)
{
    return allocframe(w, h, depth);
}

// Releases the pixels first and then the record that points to them. Null is reported through
// ErrorDump, and if that call comes back nothing is freed.
void freeframe(RADBitmap* b)
{
    if (!b) {
        ErrorDump("Attempting to free empty bitmap", " Program terminated.");
        return;
    }
    if (b == anisubscreen) anisubscreen = nullptr;
    if (b->Bmp) destroy_bitmap(b->Bmp);
    // Must stay free(), because allocframe obtains the record from calloc.
    std::free(b);
}

void BitmapFree(RADBitmap* b)
{
    freeframe(b);
}

void BitmapClear(RADBitmap* b, unsigned char c)
{
    if (b && b->Bmp) clear_to_color(b->Bmp, c);
}

void BitmapSetPixel(RADBitmap* b, unsigned long x, unsigned long y, unsigned char c)
{
    if (b && b->Bmp) putpixel(b->Bmp, ClipInt(x), ClipInt(y), c);
}

// getpixel gives -1 outside the bitmap, which is turned into 0 here, so a caller can't tell an
// outside position from a pixel of index 0. On deeper bitmaps only the low byte of the colour
// survives.
unsigned char BitmapGetPixel(RADBitmap* b, unsigned long x, unsigned long y)
{
    if (!b || !b->Bmp) return 0;
    const int v = getpixel(b->Bmp, ClipInt(x), ClipInt(y));
    return v < 0 ? 0 : static_cast<unsigned char>(v);
}

// w and h are added to the origin to form the opposite corner, and Allegro's corners are
// inclusive: x = 10 with w = 5 touches columns 10 to 15.
void BitmapBox(RADBitmap* b, unsigned long x, unsigned long y, unsigned long w, unsigned long h, unsigned char c)
{
    if (b && b->Bmp) rect(b->Bmp, ClipInt(x), ClipInt(y), ClipInt(x + w), ClipInt(y + h), c);
}

void BitmapFilledBox(RADBitmap* b, unsigned long x, unsigned long y, unsigned long w, unsigned long h, unsigned char c)
{
    if (b && b->Bmp) rectfill(b->Bmp, ClipInt(x), ClipInt(y), ClipInt(x + w), ClipInt(y + h), c);
}

// Works on a bare BITMAP so that it can also run on temporary copies, as BitmapToBitmapTrans does.
// Other depths are left alone because line[y][x] addresses bytes, which equal pixels only at 8
// bits.
void QuickChangeColor(BITMAP* b, unsigned char from, unsigned char to)
{
    if (!b || bitmap_color_depth(b) != 8) return;
    for (int y = 0; y < b->h; ++y)
        for (int x = 0; x < b->w; ++x)
            if (b->line[y][x] == from) b->line[y][x] = to;
}

void BitmapChangeColor(RADBitmap* b, unsigned char from, unsigned char to)
{
    if (b) QuickChangeColor(b->Bmp, from, to);
}

// The bitmap's own size is authoritative: the stored field is refreshed from it on the way out,
// and is used as it stands only when the record has no bitmap.
unsigned long BitmapWidth(RADBitmap* b)
{
    if (!b) return 0;
    if (b->Bmp) b->Width = static_cast<uint32_t>(b->Bmp->w);
    return b->Width;
}

unsigned long BitmapHeight(RADBitmap* b)
{
    if (!b) return 0;
    if (b->Bmp) b->Height = static_cast<uint32_t>(b->Bmp->h);
    return b->Height;
}

void BitmapGetPalette(RADBitmap* b)
{
    if (b) GetHardwarePalette(b->Pal);
}

void BitmapSetPalette(RADBitmap* b)
{
    if (b) SetHardwarePalette(b->Pal);
}

void BitmapPaletteToPalette(RADBitmap* dst, RADBitmap* src)
{
    if (dst && src) std::memcpy(dst->Pal, src->Pal, sizeof dst->Pal);
}

void BitmapColorize(RADBitmap* b, int dr, int dg, int db, int threshold)
{
    if (!b) return;
    for (RADPalEntry& e : b->Pal) {
        // Dark entries are set to pure black before the shift, so they don't pick up a tint. With
        // threshold 10, (3, 3, 4) sums to 10 and goes black, while (4, 4, 4) is shifted.
        if (e.r + e.g + e.b <= threshold) {
            e.r = e.g = e.b = 0;
            continue;
        }
        // Components are six-bit: keep them inside 4..63.
        e.r = static_cast<uint8_t>(Clamp(e.r + dr, 4, 63));
        e.g = static_cast<uint8_t>(Clamp(e.g + dg, 4, 63));
        e.b = static_cast<uint8_t>(Clamp(e.b + db, 4, 63));
    }
}

// Changes src, not dst: its pixels are renumbered to the nearest entries of dst's palette, and it
// then takes over that palette, so both records can be drawn with one set of colours.
void BitmapPaletteMerge(RADBitmap* dst, RADBitmap* src)
{
    if (!Is8(dst) || !Is8(src)) return;
    int map[256];
    PALETTE p;
    std::memcpy(p, dst->Pal, sizeof p);
    // The map has to be finished before src->Pal is overwritten below, because it is computed from
    // the old colours. The & 63 keeps components in the six-bit range bestfit_color works with.
    for (int i = 0; i < 256; ++i) map[i] = bestfit_color(p, src->Pal[i].r & 63, src->Pal[i].g & 63, src->Pal[i].b & 63);
    for (int y = 0; y < src->Bmp->h; ++y)
        for (int x = 0; x < src->Bmp->w; ++x) src->Bmp->line[y][x] = static_cast<uint8_t>(map[src->Bmp->line[y][x]]);
    std::memcpy(src->Pal, dst->Pal, sizeof src->Pal);
}

// Builds a new record with src's picture matched to ref's palette, or to the hardware palette when
// ref is null. The caller owns the result.
RADBitmap* BitmapConvPal(RADBitmap* src, RADBitmap* ref, unsigned char flags)
{
    if (!Is8(src)) return nullptr;
    RADBitmap* out = allocframe(src->Bmp->w, src->Bmp->h, 8);
    if (!out) return nullptr;
    if (ref)
        std::memcpy(out->Pal, ref->Pal, sizeof out->Pal);
    else
        GetHardwarePalette(out->Pal);
    PALETTE target;
    std::memcpy(target, out->Pal, sizeof target);
    int map[256];
    for (int i = 0; i < 256; ++i)
        map[i] = bestfit_color(target, src->Pal[i].r & 63, src->Pal[i].g & 63, src->Pal[i].b & 63);
    for (int y = 0; y < out->Bmp->h; ++y)
        for (int x = 0; x < out->Bmp->w; ++x) out->Bmp->line[y][x] = static_cast<uint8_t>(map[src->Bmp->line[y][x]]);
    // Bit 2 hands src over to this function. It is released after the last read of its pixels, and
    // on the early null returns it still belongs to the caller.
    if (flags & 2) freeframe(src);
    return out;
}

// x and y change meaning with the sizes. If src fits within dst's dimensions they are the position
// in dst; otherwise they are the offset into src of the window that fills dst from its top left
// corner. A 640 x 480 src and a 320 x 200 dst with x = 100 copies from column 100 on.
void BitmapToBitmap(RADBitmap* dst, RADBitmap* src, unsigned long x, unsigned long y)
{
    if (!dst || !src || !dst->Bmp || !src->Bmp) return;
    if (dst->Bmp->w >= src->Bmp->w && dst->Bmp->h >= src->Bmp->h)
        blit(src->Bmp, dst->Bmp, 0, 0, ClipInt(x), ClipInt(y), src->Bmp->w, src->Bmp->h);
    else
        blit(src->Bmp, dst->Bmp, ClipInt(x), ClipInt(y), 0, 0, dst->Bmp->w, dst->Bmp->h);
}

void BitmapToBitmapTrans(RADBitmap* dst, RADBitmap* src, unsigned long x, unsigned long y, unsigned char t)
{
    if (!dst || !src || !dst->Bmp || !src->Bmp) return;
    RADPalEntry saved[256];
    // dst's palette is active during the copy and the saved one is put back at the end, so a
    // return added in between would leave the wrong palette set.
    GetHardwarePalette(saved);
    SetHardwarePalette(dst->Pal);
    RADBitmap* work = src;
    BITMAP* copy = nullptr;
    // The masking routines below treat index 0 as transparent in 8-bit pictures, so another t
    // requires renumbering. That is done on a copy to keep src's pixels intact.
    if (t != 0 && Is8(src)) {
        copy = create_bitmap_ex(8, src->Bmp->w, src->Bmp->h);
        if (copy) {
            blit(src->Bmp, copy, 0, 0, 0, 0, copy->w, copy->h);
            // Index 0 keeps its picture by moving to a visible entry that looks
            // the same, before t takes over as the transparent index.
            int near = -1;
            // Takes the first entry whose summed component distance is below 8: for entry 0 at
            // (10, 10, 10), an entry (12, 8, 13) is 2 + 2 + 3 = 7 away and qualifies. If none
            // does, near stays -1 and index 0 pixels remain transparent.
            for (int i = 1; i < 256 && near < 0; ++i) {
                const int d = std::abs(dst->Pal[i].r - dst->Pal[0].r) + std::abs(dst->Pal[i].g - dst->Pal[0].g)
                    + std::abs(dst->Pal[i].b - dst->Pal[0].b);
                if (d < 8) near = i;
            }
            if (near > 0) QuickChangeColor(copy, 0, static_cast<unsigned char>(near));
            QuickChangeColor(copy, t, 0);
        }
    } else {
        // This writes to the caller's record, so entry 0 of src's palette stays black after the
        // call.
        src->Pal[0].r = src->Pal[0].g = src->Pal[0].b = 0;
    }
    BITMAP* from = copy ? copy : work->Bmp;
    const int sx = ClipInt(x), sy = ClipInt(y);
    const bool fits = dst->Bmp->w >= from->w && dst->Bmp->h >= from->h;
    if (bitmap_color_depth(from) == 8 && bitmap_color_depth(dst->Bmp) == 8) {
        if (fits) {
            CopyTrans8(dst->Bmp, from, sx, sy);
        } else {
            // The start is held to the last column and row so the sub-bitmap keeps at least one
            // pixel: for a 100-wide source and sx = 150 it begins at 99 and is 1 wide. It shares
            // from's pixels, so it must be destroyed before copy is.
            BITMAP* area = create_sub_bitmap(from, std::min(sx, from->w - 1), std::min(sy, from->h - 1),
                std::min(dst->Bmp->w, from->w - std::min(sx, from->w - 1)),
                std::min(dst->Bmp->h, from->h - std::min(sy, from->h - 1)));
            if (area) {
                CopyTrans8(dst->Bmp, area, 0, 0);
                destroy_bitmap(area);
            }
        }
    } else if (fits) {
        masked_blit(from, dst->Bmp, 0, 0, sx, sy, from->w, from->h);
    } else {
        masked_blit(from, dst->Bmp, sx, sy, 0, 0, dst->Bmp->w, dst->Bmp->h);
    }
    if (copy) destroy_bitmap(copy);
    SetHardwarePalette(saved);
}

void BitmapToScreen(RADBitmap* b, unsigned long x, unsigned long y)
{
    if (b) Draw8Through(TheScreen(), b, ClipInt(x), ClipInt(y), b->Pal, -1);
}

// Draws through a private palette in which t is the sole pure black entry; other black entries are
// lifted to (1, 1, 1). b's own palette isn't altered, and t = -1 skips no pixel.
void BitmapToScreenTrans(RADBitmap* b, unsigned long x, unsigned long y, int t)
{
    if (!b) return;
    RADPalEntry pal[256];
    std::memcpy(pal, b->Pal, sizeof pal);
    for (int i = 0; i < 256; ++i)
        if (i != t && pal[i].r == 0 && pal[i].g == 0 && pal[i].b == 0) pal[i].r = pal[i].g = pal[i].b = 1;
    if (t >= 0 && t < 256) pal[t].r = pal[t].g = pal[t].b = 0;
    Draw8Through(TheScreen(), b, ClipInt(x), ClipInt(y), pal, t);
}

// Shows part of b at the same coordinates on the screen as it has in the bitmap, trimming the size
// to what b holds: a 320-wide bitmap with x = 300 and w = 50 shows 20 columns.
void BitmapRectToScreen(RADBitmap* b, unsigned long x, unsigned long y, unsigned long w, unsigned long h)
{
    if (!b || !b->Bmp || !TheScreen() || x >= static_cast<unsigned long>(b->Bmp->w)
        || y >= static_cast<unsigned long>(b->Bmp->h))
        return;
    const int ix = ClipInt(x), iy = ClipInt(y);
    const int iw = std::min(ClipInt(w), b->Bmp->w - ix), ih = std::min(ClipInt(h), b->Bmp->h - iy);
    if (iw <= 0 || ih <= 0) return;
    BITMAP* area = create_sub_bitmap(b->Bmp, ix, iy, iw, ih);
    if (!area) return;
    // A shallow copy that exists to carry the sub-bitmap into Draw8Through. It must not go to
    // freeframe, which would call free on a stack object; destroying area is the whole clean-up.
    RADBitmap view = *b;
    view.Bmp = area;
    Draw8Through(TheScreen(), &view, ix, iy, b->Pal, -1);
    destroy_bitmap(area);
}

void BitmapFromScreen(RADBitmap* b, unsigned long x, unsigned long y)
{
    BITMAP* s = TheScreen();
    if (!b || !b->Bmp || !s) return;
    if (bitmap_color_depth(b->Bmp) != 8 || !orvel_rgb_map) {
        blit(s, b->Bmp, ClipInt(x), ClipInt(y), 0, 0, b->Bmp->w, b->Bmp->h);
        return;
    }
    for (int yy = 0; yy < b->Bmp->h; ++yy)
        for (int xx = 0; xx < b->Bmp->w; ++xx) {
            const int p = getpixel(s, ClipInt(x) + xx, ClipInt(y) + yy);
            // Positions off the screen give -1, and b keeps what it had there.
            if (p < 0) continue;
            const int r = getr_depth(bitmap_color_depth(s), p) >> 3, g = getg_depth(bitmap_color_depth(s), p) >> 3,
                      bl = getb_depth(bitmap_color_depth(s), p) >> 3;
            // Five bits per component form the index, red highest, in the layout CreateRGBMap's
            // table uses. White gives 31, 31, 31 and so 32767, the last of the 32768 entries.
            b->Bmp->line[yy][xx] = orvel_rgb_map[(r << 10) | (g << 5) | bl];
        }
}

void BitmapText(RADBitmap* b, unsigned long x, unsigned long y, char* text)
{
    if (!b || !b->Bmp || !text) return;
    const int white = bitmap_color_depth(b->Bmp) == 8 ? 255 : makecol_depth(bitmap_color_depth(b->Bmp), 255, 255, 255);
    textout_ex(b->Bmp, font, text, ClipInt(x), ClipInt(y), white, -1);
}

// Crops b to the pixels that differ from its top left pixel. It consumes b on each path, so
// callers must continue with the result, which is null when b isn't 8-bit, is uniform, or crops to
// less than 2 x 2.
RADBitmap* BmpBounds(RADBitmap* b, unsigned char flags)
{
    if (!b) return nullptr;
    if (!Is8(b)) {
        freeframe(b);
        return nullptr;
    }
    BITMAP* bm = b->Bmp;
    const uint8_t bg = bm->line[0][0];
    // Starting with the edges inside out lets the first differing pixel set all four, and right
    // stays -1 if there is none.
    int left = bm->w, right = -1, top = bm->h, bottom = -1;
    for (int y = 0; y < bm->h; ++y)
        for (int x = 0; x < bm->w; ++x)
            if (bm->line[y][x] != bg) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) {
        freeframe(b);
        return nullptr;
    }
    // The flags cancel cropping per side: 1 keeps the full width, 2 the full height, and 4, 8, 16
    // and 32 keep the left, right, top and bottom edge.
    if (flags & 1) left = 0, right = bm->w - 1;
    if (flags & 2) top = 0, bottom = bm->h - 1;
    if (flags & 4) left = 0;
    if (flags & 8) right = bm->w - 1;
    if (flags & 16) top = 0;
    if (flags & 32) bottom = bm->h - 1;
    // Both edges are inclusive, hence the + 1: left 10 and right 19 make a width of 10.
    const int w = right - left + 1, h = bottom - top + 1;
    RADBitmap* out = nullptr;
    if (w >= 2 && h >= 2) {
        out = allocframe(w, h, 8);
        if (out) {
            blit(bm, out->Bmp, left, top, 0, 0, w, h);
            std::memcpy(out->Pal, b->Pal, sizeof out->Pal);
        }
    }
    freeframe(b);
    return out;
}

// With flag 1, w and h are percentages; with flag 2 they are pixels. Flag 4 leaves the target's
// palette alone and, when dst is null, scales src in place. Without a dst and without flag 4 the
// result is a new record the caller owns.
RADBitmap* ArbScaleBmp(RADBitmap* dst, RADBitmap* src, unsigned short w, unsigned short h, unsigned char flags)
{
    if (!src || !src->Bmp) return dst;
    unsigned long nw = 1, nh = 1;
    bool full = true;
    if (flags & 1) {
        // Integer division drops the fraction: 50 percent of 101 columns is 50. Results of 0 are
        // raised to 1 below, since a bitmap needs at least one pixel.
        nw = static_cast<unsigned long>(w) * static_cast<unsigned long>(src->Bmp->w) / 100;
        nh = static_cast<unsigned long>(h) * static_cast<unsigned long>(src->Bmp->h) / 100;
        full = (w == 100 && h == 100);
    } else if (flags & 2) {
        nw = w;
        nh = h;
        full = (nw == static_cast<unsigned long>(src->Bmp->w) && nh == static_cast<unsigned long>(src->Bmp->h));
    } else {
        full = (src->Bmp->w == 1 && src->Bmp->h == 1);
    }
    if (nw < 1) nw = 1;
    if (nh < 1) nh = 1;
    const bool inPlace = !dst && (flags & 4);
    RADBitmap* target = dst ? dst : (inPlace ? src : allocframe(nw, nh, Is8(src) ? 8 : Depth(src)));
    if (!target) return nullptr;
    const bool stretch = flags == 2 || !full;
    if (!(flags & 4) && target != src) std::memcpy(target->Pal, src->Pal, sizeof target->Pal);
    if (inPlace) {
        if (!stretch) return src;
        // The scaled bitmap is completed before the old one is destroyed, because it is read from
        // the old pixels and because a failed allocation then leaves src usable at its former
        // size.
        BITMAP* out = create_bitmap_ex(bitmap_color_depth(src->Bmp), static_cast<int>(nw), static_cast<int>(nh));
        if (!out) return src;
        stretch_blit(src->Bmp, out, 0, 0, src->Bmp->w, src->Bmp->h, 0, 0, out->w, out->h);
        destroy_bitmap(src->Bmp);
        src->Bmp = out;
        src->Width = static_cast<uint32_t>(nw);
        src->Height = static_cast<uint32_t>(nh);
        return src;
    }
    if (bitmap_color_depth(target->Bmp) != bitmap_color_depth(src->Bmp)) return target;
    if (stretch)
        stretch_blit(src->Bmp, target->Bmp, 0, 0, src->Bmp->w, src->Bmp->h, 0, 0, ClipInt(nw), ClipInt(nh));
    else
        blit(src->Bmp, target->Bmp, 0, 0, 0, 0, src->Bmp->w, src->Bmp->h);
    return target;
}

// Brightens the palette, not the pixels, sparing entry keep. dst may be null, which allocates a
// record for the caller, or the same as src. A level of 0 stands for 12.
RADBitmap* BrightenBmp(RADBitmap* dst, RADBitmap* src, RADBitmap*, int keep, int level)
{
    if (!Is8(src)) return dst;
    if (level == 0) level = 12;
    if (!dst) dst = allocframe(src->Bmp->w, src->Bmp->h, 8);
    if (!dst || !dst->Bmp) return dst;
    if (dst != src) blit(src->Bmp, dst->Bmp, 0, 0, 0, 0, src->Bmp->w, src->Bmp->h);
    // memmove, because dst and src may be the same record.
    std::memmove(dst->Pal, src->Pal, sizeof dst->Pal);
    for (int i = 0; i < 256; ++i) {
        if (i == keep) continue;
        // Caps at the six-bit maximum: 60 + 12 gives 63, where 72 would fall outside the palette
        // range.
        dst->Pal[i].r = static_cast<uint8_t>(std::min(63, dst->Pal[i].r + level));
        dst->Pal[i].g = static_cast<uint8_t>(std::min(63, dst->Pal[i].g + level));
        dst->Pal[i].b = static_cast<uint8_t>(std::min(63, dst->Pal[i].b + level));
    }
    // Treats the top left pixel's index as background and merges it into index 0, the entry that
    // was just left unbrightened.
    if (keep == 0 && bitmap_color_depth(dst->Bmp) == 8) QuickChangeColor(dst->Bmp, dst->Bmp->line[0][0], 0);
    return dst;
}

void CreateRGBMap(RADPalEntry* pal)
{
    if (!pal) return;
    // The old table goes first, so if the allocation fails the pointer is null, not stale, and
    // BitmapFromScreen falls back to blit.
    DestroyRGBMap();
    RGB_MAP* map = static_cast<RGB_MAP*>(std::malloc(sizeof(RGB_MAP)));
    if (!map) {
        std::printf("\nERROR:\tUnable to create RGB map!!\n\n");
        return;
    }
    static_assert(sizeof(RGB_MAP) == 32768, "the colour table is 32 x 32 x 32 entries");
    PALETTE p;
    std::memcpy(p, pal, sizeof p);
    create_rgb_table(map, p, nullptr);
    // Pins the pure black cell to index 0 when that entry is black, so black screen pixels read
    // back as 0 and not as some other dark entry.
    if (pal[0].r == 0 && pal[0].g == 0 && pal[0].b == 0) map->data[0][0][0] = 0;
    orvel_rgb_map = reinterpret_cast<unsigned char*>(map);
}

// free accepts null and the pointer is reset, so repeated calls do no harm.
void DestroyRGBMap()
{
    std::free(orvel_rgb_map);
    orvel_rgb_map = nullptr;
}

// Slides b over the screen in eight steps while preserving what lies beneath. back holds the
// background at the current position, so the order in the loop matters: restore, move, save, then
// draw. Saving after drawing would capture the graphic itself and leave a trail. The call blocks
// for at least 80 ms in its sleeps.
void GAME_MoveGraphic(RADBitmap* b, unsigned char, unsigned long x0, unsigned long y0, unsigned long x1,
    unsigned long y1, unsigned char t)
{
    if (!b || !b->Bmp || (x0 == x1 && y0 == y1)) return;
    BITMAP* s = TheScreen();
    if (!s) return;
    // Signed arithmetic allows movement left and up. The division truncates: a distance of 30
    // gives 3 per step and 24 in total, which is why the last draw uses x1 and y1 directly.
    const long dx = (static_cast<long>(x1) - static_cast<long>(x0)) / 8;
    const long dy = (static_cast<long>(y1) - static_cast<long>(y0)) / 8;
    BITMAP* back = create_bitmap_ex(bitmap_color_depth(s), b->Bmp->w, b->Bmp->h);
    if (!back) return;
    long x = static_cast<long>(x0), y = static_cast<long>(y0);
    blit(s, back, static_cast<int>(x), static_cast<int>(y), 0, 0, back->w, back->h);
    for (int step = 0; step < 8; ++step) {
        blit(back, s, 0, 0, static_cast<int>(x), static_cast<int>(y), back->w, back->h);
        x += dx;
        y += dy;
        blit(s, back, static_cast<int>(x), static_cast<int>(y), 0, 0, back->w, back->h);
        BitmapToScreenTrans(b, static_cast<unsigned long>(x), static_cast<unsigned long>(y), t);
        usleep(10000);
    }
    blit(back, s, 0, 0, static_cast<int>(x), static_cast<int>(y), back->w, back->h);
    BitmapToScreenTrans(b, x1, y1, t);
    destroy_bitmap(back);
}

void ScreenClear(int c)
{
    if (BITMAP* s = TheScreen()) clear_to_color(s, c);
}

// Takes two opposite corners, unlike BitmapBox, which takes a corner and a size.
void ScreenBoxC(unsigned long x1, unsigned long y1, unsigned long x2, unsigned long y2, unsigned char c)
{
    if (BITMAP* s = TheScreen()) rect(s, ClipInt(x1), ClipInt(y1), ClipInt(x2), ClipInt(y2), c);
}

void ScreenFilledBox(unsigned long x, unsigned long y, unsigned long w, unsigned long h, int c)
{
    if (BITMAP* s = TheScreen()) rectfill(s, ClipInt(x), ClipInt(y), ClipInt(x + w), ClipInt(y + h), c);
}

// Looks the index up in the hardware palette at the time of the call. The mask wraps it into the
// table, so 256 reads entry 0.
void ScreenLineC(unsigned long x1, unsigned long y1, unsigned long x2, unsigned long y2, int index)
{
    RADPalEntry pal[256];
    GetHardwarePalette(pal);
    const RADPalEntry& e = pal[index & 255];
    ScreenLineC(x1, y1, x2, y2, e.r & 63, e.g & 63, e.b & 63);
}

void ScreenLineC(unsigned long x1, unsigned long y1, unsigned long x2, unsigned long y2, int r, int g, int b)
{
    BITMAP* s = TheScreen();
    if (!s) return;
    line(s, ClipInt(x1), ClipInt(y1), ClipInt(x2), ClipInt(y2), makecol_depth(bitmap_color_depth(s), r, g, b));
}

void ScreenFadeSpeed(unsigned short n)
{
    fadespeed = n;
}

// Darkens a 16-bit screen to black in fadespeed passes; other depths are left untouched. The
// passes work on an off-screen copy, so the screen is written but not read back during the fade.
void ScreenFadeOutClear(unsigned char)
{
    BITMAP* s = TheScreen();
    if (!s || bitmap_color_depth(s) != 16) return;
    const int steps = fadespeed ? fadespeed : 1;
    BITMAP* copy = create_bitmap_ex(16, s->w, s->h);
    if (!copy) return;
    blit(s, copy, 0, 0, 0, 0, s->w, s->h);
    uint16_t low[256], high[256];
    for (int k = steps - 1; k >= 0; --k) {
        // With 16 steps the factor runs 30, 28 and so on down to 0 out of 32, so the last pass is
        // black. Each pass scales the already darkened copy, so the reductions compound: blue 31
        // becomes 29, then 25.
        const int factor = 32 * k / steps;
        auto fade = [factor](int v) { return v * factor / 32; };
        for (int i = 0; i < 256; ++i) {
            // Low byte: blue (bits 0-4) and the low three bits of green;
            // high byte: red and the high three bits of green. Green is
            // split over both tables, so each half carries its own part.
            const int gLow = (i >> 5) & 7, bl = i & 31;
            const int r = i >> 3, gHigh = (i & 7) << 3;
            low[i] = static_cast<uint16_t>(fade(bl) | (fade(gLow) << 5));
            high[i] = static_cast<uint16_t>((fade(r) << 11) | (fade(gHigh) << 5));
        }
        for (int y = 0; y < copy->h; ++y) {
            uint16_t* row = reinterpret_cast<uint16_t*>(copy->line[y]);
            // The halves can be added without carries, as the two green parts together stay within
            // six bits. White at factor 30 gives blue 29, red 29 and green 6 + 52 = 58.
            for (int x = 0; x < copy->w; ++x) row[x] = static_cast<uint16_t>(low[row[x] & 255] + high[row[x] >> 8]);
        }
        blit(copy, s, 0, 0, 0, 0, s->w, s->h);
    }
    destroy_bitmap(copy);
}
