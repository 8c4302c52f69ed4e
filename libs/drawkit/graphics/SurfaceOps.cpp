/*
 * Copies, scales, mirrors and blends Allegro bitmaps, with 16-bit pixels as the common format and
 * the value 0 as the transparent one. Drawing operations first open a DisplayCall when a screen
 * bitmap is involved and give up if it fails. Copies and blends are then clipped once, after which
 * pixels go through Get and Put or straight through row pointers. Stretch with transparency scales
 * into a temporary and hands it to Blit. Mirrored and Copy16 return new bitmaps that the caller
 * must destroy.
 */
#include "SurfaceOps.h"

#include <allegro.h>

#include <algorithm>

#include "AllegroHolders.h"
#include "DisplayCall.h"

namespace Surface {

namespace {

// A copy to or from the screen goes to the X server.
bool OnDisplay(BITMAP* a, BITMAP* b)
{
    return (a && is_screen_bitmap(a)) || (b && is_screen_bitmap(b));
}

// Guards the casts of line[] to 16-bit pointers: the rows must be ordinary memory and the pixels
// two bytes wide.
bool Direct16(BITMAP* b)
{
    return is_memory_bitmap(b) && bitmap_color_depth(b) == 16;
}

// Intersects a w x h copy from src (sx, sy) to dst (dx, dy) with both
// bitmaps and the destination's clip rectangle. False when nothing is left.
bool ClipCopy(BITMAP* src, BITMAP* dst, int& sx, int& sy, int& dx, int& dy, int& w, int& h)
{
    // get_clip_rect reports inclusive right and bottom edges, hence the + 1 in the final width and
    // height.
    int cx1, cy1, cx2, cy2;
    get_clip_rect(dst, &cx1, &cy1, &cx2, &cy2);
    cx1 = std::max(cx1, 0);
    cy1 = std::max(cy1, 0);
    cx2 = std::min(cx2, dst->w - 1);
    cy2 = std::min(cy2, dst->h - 1);
    // Moving the source start moves the destination equally, so remaining pixels keep their place:
    // sx = -5, dx = 0, w = 20 becomes sx = 0, dx = 5, w = 15. The source is corrected first
    // because this can change dx before it is tested against the clip edge.
    if (sx < 0) {
        w += sx;
        dx -= sx;
        sx = 0;
    }
    if (sy < 0) {
        h += sy;
        dy -= sy;
        sy = 0;
    }
    if (dx < cx1) {
        int d = cx1 - dx;
        w -= d;
        sx += d;
        dx = cx1;
    }
    if (dy < cy1) {
        int d = cy1 - dy;
        h -= d;
        sy += d;
        dy = cy1;
    }
    w = std::min({w, src->w - sx, cx2 - dx + 1});
    h = std::min({h, src->h - sy, cy2 - dy + 1});
    return w > 0 && h > 0;
}

} // namespace

// Takes long long so a wide intermediate result can be limited before it is narrowed to int. lo
// must not exceed hi.
int ClampInt(long long v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : static_cast<int>(v));
}

// Positions outside the bitmap read as 0, the same value the drawing routines treat as
// transparent.
uint16_t Get(BITMAP* b, int x, int y)
{
    if (!b || x < 0 || y < 0 || x >= b->w || y >= b->h) return 0;
    if (Direct16(b)) return reinterpret_cast<uint16_t*>(b->line[y])[x];
    return static_cast<uint16_t>(getpixel(b, x, y));
}

void Put(BITMAP* b, int x, int y, uint16_t c)
{
    if (!b || x < 0 || y < 0 || x >= b->w || y >= b->h) return;
    if (Direct16(b))
        reinterpret_cast<uint16_t*>(b->line[y])[x] = c;
    else
        putpixel(b, x, y, c);
}

void Blit(BITMAP* src, BITMAP* dst, int sx, int sy, int dx, int dy, int w, int h, bool skipZero)
{
    if (!src || !dst) return;
    // A named object, so it lasts until the function returns and covers the drawing below.
    const DisplayCall call(OnDisplay(src, dst));
    if (!call) return;
    if (!ClipCopy(src, dst, sx, sy, dx, dy, w, h)) return;
    if (!skipZero) {
        blit(src, dst, sx, sy, dx, dy, w, h);
        return;
    }
    if (!Direct16(src)) {
        // Rows are read in place below, which only a 16-bit memory bitmap allows.
        BitmapHolder tmp(create_bitmap_ex(16, w, h));
        if (!tmp) return;
        blit(src, tmp.get(), sx, sy, 0, 0, w, h);
        // The recursion is one level deep: tmp is a 16-bit memory bitmap, so the inner call passes
        // the Direct16 test.
        Blit(tmp.get(), dst, 0, 0, dx, dy, w, h, true);
        return;
    }
    const bool direct = Direct16(src) && Direct16(dst);
    for (int y = 0; y < h; ++y) {
        const uint16_t* s = reinterpret_cast<const uint16_t*>(src->line[sy + y]) + sx;
        if (direct) {
            uint16_t* d = reinterpret_cast<uint16_t*>(dst->line[dy + y]) + dx;
            for (int x = 0; x < w; ++x)
                if (s[x]) d[x] = s[x];
            continue;
        }
        // The screen is drawn in runs so the platform sees ordinary blits.
        int x = 0;
        // A row of 0 0 5 5 0 7 produces two blits, one of width 2 at column 2 and one of width 1
        // at column 5.
        while (x < w) {
            while (x < w && !s[x]) ++x;
            int start = x;
            while (x < w && s[x]) ++x;
            if (x > start) blit(src, dst, sx + start, sy + y, dx + start, dy + y, x - start, 1);
        }
    }
}

void Stretch(BITMAP* src, BITMAP* dst, int dx, int dy, int dw, int dh, bool skipZero)
{
    if (!src || !dst || dw < 1 || dh < 1 || src->w < 1 || src->h < 1) return;
    const DisplayCall call(OnDisplay(src, dst));
    if (!call) return;
    if (!skipZero) {
        stretch_blit(src, dst, 0, 0, src->w, src->h, dx, dy, dw, dh);
        return;
    }
    // Scaling comes before the transparency test, so zero is judged on the scaled pixels, and Blit
    // takes care of clipping at dx, dy.
    BitmapHolder tmp(create_bitmap_ex(16, dw, dh));
    if (!tmp) return;
    stretch_blit(src, tmp.get(), 0, 0, src->w, src->h, 0, 0, dw, dh);
    Blit(tmp.get(), dst, 0, 0, dx, dy, dw, dh, true);
}

// Mixes src over dst with one opacity for the whole picture, limited to 0..255. At 128, a
// component of 255 over 0 gives 255 * 128 / 255 = 128. Zero pixels in src leave dst as it is.
void Translucent(BITMAP* src, BITMAP* dst, int dx, int dy, int opacity)
{
    if (!src || !dst) return;
    const DisplayCall call(OnDisplay(src, dst));
    if (!call) return;
    int sx = 0, sy = 0, w = src->w, h = src->h;
    if (!ClipCopy(src, dst, sx, sy, dx, dy, w, h)) return;
    const int a = ClampInt(opacity, 0, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint16_t p = Get(src, sx + x, sy + y);
            if (!p) continue;
            uint16_t q = Get(dst, dx + x, dy + y);
            int r = (Red8(p) * a + Red8(q) * (255 - a)) / 255;
            int g = (Green8(p) * a + Green8(q) * (255 - a)) / 255;
            int b = (Blue8(p) * a + Blue8(q) * (255 - a)) / 255;
            Put(dst, dx + x, dy + y, Rgb16(r, g, b));
        }
}

BITMAP* Mirrored(BITMAP* src)
{
    if (!src) return nullptr;
    BITMAP* m = create_bitmap_ex(16, src->w, src->h);
    if (!m) return nullptr;
    for (int y = 0; y < src->h; ++y)
        for (int x = 0; x < src->w; ++x) Put(m, src->w - 1 - x, y, Get(src, x, y));
    return m;
}

// Other depths are split into components and repacked pixel by pixel; 8-bit sources take their
// colours from Allegro's current palette.
BITMAP* Copy16(BITMAP* src)
{
    if (!src) return nullptr;
    BITMAP* c = create_bitmap_ex(16, src->w, src->h);
    if (!c) return nullptr;
    if (bitmap_color_depth(src) == 16) {
        blit(src, c, 0, 0, 0, 0, src->w, src->h);
    } else {
        for (int y = 0; y < src->h; ++y)
            for (int x = 0; x < src->w; ++x) {
                int p = getpixel(src, x, y);
                int d = bitmap_color_depth(src);
                Put(c, x, y, Rgb16(getr_depth(d, p), getg_depth(d, p), getb_depth(d, p)));
            }
    }
    return c;
}

// Blends by the alpha stored in each source pixel: 0 leaves dst untouched, 255 replaces it. src
// must be 32-bit, since its rows are read as 32-bit words.
void Alpha32(BITMAP* src, BITMAP* dst, int dx, int dy)
{
    if (!src || !dst || bitmap_color_depth(src) != 32) return;
    const DisplayCall call(OnDisplay(src, dst));
    if (!call) return;
    int sx = 0, sy = 0, w = src->w, h = src->h;
    if (!ClipCopy(src, dst, sx, sy, dx, dy, w, h)) return;
    for (int y = 0; y < h; ++y) {
        const uint32_t* s = reinterpret_cast<const uint32_t*>(src->line[sy + y]) + sx;
        for (int x = 0; x < w; ++x) {
            int p = static_cast<int>(s[x]);
            int a = geta32(p);
            if (!a) continue;
            uint16_t q = Get(dst, dx + x, dy + y);
            int r = (getr32(p) * a + Red8(q) * (255 - a)) / 255;
            int g = (getg32(p) * a + Green8(q) * (255 - a)) / 255;
            int b = (getb32(p) * a + Blue8(q) * (255 - a)) / 255;
            Put(dst, dx + x, dy + y, Rgb16(r, g, b));
        }
    }
}

} // namespace Surface
