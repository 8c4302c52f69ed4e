// 16-bit surface helpers shared by VideoClass and Bitmap.
//
// Allegro's masked routines skip magenta (0xF81F); this system's transparent
// colour is 0, so every transparent draw goes through these instead. All of
// them clip against the source size and the destination's clip rectangle.
#pragma once
#include <cstdint>

struct BITMAP;

namespace Surface {

inline uint16_t Rgb16(int r, int g, int b)
{
    auto c = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
    return static_cast<uint16_t>(((c(r) >> 3) << 11) | ((c(g) >> 2) << 5) | (c(b) >> 3));
}
// 8-bit channel values of a 5-6-5 pixel (low bits 0).
inline int Red8(uint16_t p)
{
    return (p >> 11) << 3;
}
inline int Green8(uint16_t p)
{
    return ((p >> 5) & 63) << 2;
}
inline int Blue8(uint16_t p)
{
    return (p & 31) << 3;
}

uint16_t Get(BITMAP* b, int x, int y);
void Put(BITMAP* b, int x, int y, uint16_t c);

// Copies w x h from src at sx, sy to dst at dx, dy; colour 0 is skipped when
// skipZero is set.
void Blit(BITMAP* src, BITMAP* dst, int sx, int sy, int dx, int dy, int w, int h, bool skipZero);
// Nearest-neighbour stretch of the whole source into dw x dh at dx, dy.
void Stretch(BITMAP* src, BITMAP* dst, int dx, int dy, int dw, int dh, bool skipZero);
// Non-zero pixels blended over the target at the given opacity (0..255).
void Translucent(BITMAP* src, BITMAP* dst, int dx, int dy, int opacity);
// A new 16-bit memory bitmap holding the left-right mirror image.
BITMAP* Mirrored(BITMAP* src);
// A new 16-bit memory copy (converted when the source is 32-bit).
BITMAP* Copy16(BITMAP* src);
// 32-bit source drawn with its per-pixel alpha onto a 16-bit target.
void Alpha32(BITMAP* src, BITMAP* dst, int dx, int dy);

// Saturating helpers for sizes that come from callers.
int ClampInt(long long v, int lo, int hi);

} // namespace Surface
