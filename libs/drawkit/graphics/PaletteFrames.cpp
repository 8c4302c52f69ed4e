/*
 * Moves 8-bit palette pictures towards a 16-bit display: it reads and sets Allegro's current
 * palette, converts indexed pixels to 16-bit ones through a palette, and copies or flips bitmaps
 * in place. Make16 allocates a bitmap and lets Convert8To16 fill it; the other functions work on
 * bitmaps the caller owns. Index 0 stands for transparent or black.
 */
#include "PaletteFrames.h"

#include <cstring>
#include <vector>

#include "DisplayCall.h"

namespace fontlayer {

// out must have room for all 256 entries; the raw copy relies on both entry types sharing one
// layout.
void GetHardwarePalette(RADPalEntry* out)
{
    PALETTE p;
    get_palette(p);
    std::memcpy(out, p, sizeof(PALETTE));
}

void SetHardwarePalette(const RADPalEntry* pal)
{
    // Without vsync: the display is 16-bit, so this only selects the
    // palette 8-bit pictures are converted through.
    PALETTE p;
    std::memcpy(p, pal, sizeof(PALETTE));
    const DisplayCall call;
    if (call) set_palette_range(p, 0, PAL_SIZE - 1, FALSE);
}

void Convert8To16(BITMAP* src, BITMAP* dst, const RADPalEntry* pal, bool skipZero, int dx, int dy)
{
    if (!src || !dst || bitmap_color_depth(src) != 8 || bitmap_color_depth(dst) != 16) return;
    uint16_t lut[256];
    // Index 0 becomes 0 whatever pal[0] holds.
    for (int i = 0; i < 256; ++i) lut[i] = i ? Pixel565(pal[i], i) : 0;
    for (int y = 0; y < src->h; ++y) {
        const int ty = y + dy;
        // Clipped to the target's clip rectangle, whose bottom and right edges are exclusive.
        if (ty < dst->ct || ty >= dst->cb) continue;
        const uint8_t* in = src->line[y];
        uint16_t* out = reinterpret_cast<uint16_t*>(dst->line[ty]);
        for (int x = 0; x < src->w; ++x) {
            const int tx = x + dx;
            if (tx < dst->cl || tx >= dst->cr) continue;
            if (skipZero && in[x] == 0) continue;
            out[tx] = lut[in[x]];
        }
    }
}

BITMAP* Make16(BITMAP* src, const RADPalEntry* pal)
{
    if (!src) return nullptr;
    BITMAP* out = create_bitmap_ex(16, src->w, src->h);
    if (!out) return nullptr;
    clear_to_color(out, 0);
    Convert8To16(src, out, pal, false);
    return out;
}

// Copies indices without converting them, clipped to the whole bitmap and not to its clip
// rectangle.
void CopyTrans8(BITMAP* dst, BITMAP* src, int x, int y)
{
    if (!dst || !src || bitmap_color_depth(dst) != 8 || bitmap_color_depth(src) != 8) return;
    for (int sy = 0; sy < src->h; ++sy) {
        const int ty = sy + y;
        if (ty < 0 || ty >= dst->h) continue;
        const uint8_t* in = src->line[sy];
        uint8_t* out = dst->line[ty];
        for (int sx = 0; sx < src->w; ++sx) {
            const int tx = sx + x;
            if (tx < 0 || tx >= dst->w || in[sx] == 0) continue;
            out[tx] = in[sx];
        }
    }
}

void FlipVertical(BITMAP* b)
{
    if (!b || b->h < 2) return;
    // Rounded up to whole bytes, so 15 bits count as 2.
    const int bytes = b->w * ((bitmap_color_depth(b) + 7) / 8);
    std::vector<uint8_t> tmp(static_cast<size_t>(bytes));
    // With five rows, 0 and 1 change places with 4 and 3; the middle row stays.
    for (int y = 0; y < b->h / 2; ++y) {
        uint8_t* a = b->line[y];
        uint8_t* c = b->line[b->h - 1 - y];
        std::memcpy(tmp.data(), a, tmp.size());
        std::memcpy(a, c, tmp.size());
        std::memcpy(c, tmp.data(), tmp.size());
    }
}

} // namespace fontlayer
