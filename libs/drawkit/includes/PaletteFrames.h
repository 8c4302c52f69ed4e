// Helpers shared inside the font and animation layer: palette layout,
// 8-bit to 16-bit conversion and transparent 8-bit copies. Not installed.
#pragma once
#include <allegro.h>

#include <algorithm>
#include <cstdint>

#include "RADBitmap.h"

static_assert(sizeof(RGB) == sizeof(RADPalEntry), "RADBitmap palettes are handed to Allegro as they are");

namespace fontlayer {

// Allegro palettes and ours share their layout.
inline RGB* AsRGB(RADPalEntry* p)
{
    return reinterpret_cast<RGB*>(p);
}
inline const RGB* AsRGB(const RADPalEntry* p)
{
    return reinterpret_cast<const RGB*>(p);
}

inline int Scale6(int c)
{
    return ((c & 63) * 255) / 63;
}

// A palette entry as a 5-6-5 pixel. Black entries other than index 0 come
// out as the darkest visible blue, because a 16-bit value of 0 is transparent.
inline uint16_t Pixel565(const RADPalEntry& e, int index)
{
    const int r = Scale6(e.r), g = Scale6(e.g), b = Scale6(e.b);
    const uint16_t p = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    return (p == 0 && index != 0) ? 1 : p;
}

inline int Clamp(int v, int lo, int hi)
{
    return std::max(lo, std::min(hi, v));
}

// The platform's current palette / making one current.
void GetHardwarePalette(RADPalEntry* out);
void SetHardwarePalette(const RADPalEntry* pal);

// Converts an 8-bit bitmap into a 16-bit one of at least its size at 0, 0
// through pal. skipZero leaves destination pixels under index 0 untouched.
void Convert8To16(BITMAP* src, BITMAP* dst, const RADPalEntry* pal, bool skipZero, int dx = 0, int dy = 0);
// A new 16-bit copy of an 8-bit bitmap through pal (index 0 -> 0).
BITMAP* Make16(BITMAP* src, const RADPalEntry* pal);
// Copies src onto dst at x, y (both 8-bit), index 0 not drawn; clipped.
void CopyTrans8(BITMAP* dst, BITMAP* src, int x, int y);
// Flips a bitmap top to bottom in place.
void FlipVertical(BITMAP* b);

} // namespace fontlayer

struct KSmack;
namespace fontlayer {
// Decodes the next frame of h into its target (with the frame's palette
// when withPalette); false when the player had no frame to give, in which
// case nothing changed.
bool AnimationStep(KSmack* h, unsigned char loop, bool withPalette);
} // namespace fontlayer

namespace fontlayer {
inline int Red8p(int p)
{
    return ((p >> 11) & 31) << 3;
}
inline int Green8p(int p)
{
    return ((p >> 5) & 63) << 2;
}
inline int Blue8p(int p)
{
    return (p & 31) << 3;
}
} // namespace fontlayer
