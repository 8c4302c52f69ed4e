// 16-bit pixel-run effects. Nothing inside the system calls them; game
// modules do, so they keep their exact arithmetic. A pixel of 0 is
// transparent, which is why most of them leave zero pixels (and often zero
// channels) alone: an effect must never turn a visible pixel invisible.
#include <algorithm>
#include <cstring>
#include <vector>

#include "CData.h"

namespace {

// Channel values stay at their place in the pixel instead of being shifted down, so a caller's red
// delta counts in steps of 0x0800, green in 0x0020 and blue in 1.
constexpr uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F;
constexpr uint16_t kMasks[3] = {kRed, kGreen, kBlue};
// The smallest nonzero value of each channel in place; clamping to it keeps a channel from
// reaching 0.
constexpr int kUnits[3] = {0x0800, 0x0020, 0x0001};

inline int R5(uint16_t p)
{
    return p >> 11;
}
inline int G6(uint16_t p)
{
    return (p >> 5) & 0x3F;
}
inline int B5(uint16_t p)
{
    return p & 0x1F;
}
inline uint16_t Pack(int r, int g, int b)
{
    return uint16_t((r << 11) | (g << 5) | b);
}

} // namespace

// Returns how many pixels were nonzero on entry. A pixel at or below 2, 4, 2 becomes 0 here but is
// still counted, so 0 comes back only on the call after the last pixel went out.
int FadeIt(uint16_t* p, int n)
{
    int visible = 0;
    for (int i = 0; i < n; i++) {
        if (!p[i]) continue;
        visible++;
        p[i] = Pack(std::max(0, R5(p[i]) - 2), std::max(0, G6(p[i]) - 4), std::max(0, B5(p[i]) - 2));
    }
    return visible;
}

void DarkenIt(uint16_t* d, const uint16_t* s, int n)
{
    for (int i = 0; i < n; i++) {
        if (!s[i]) continue;
        uint16_t out = 0;
        for (int c = 0; c < 3; c++) {
            int dv = d[i] & kMasks[c], sv = s[i] & kMasks[c];
            // The subtraction is done in int, so a negative result cannot borrow from a
            // neighbouring channel; red 0x4000 - 0xF800 ends at 0x0800.
            if (dv && sv) dv = std::max(dv - sv, kUnits[c]);
            out |= uint16_t(dv);
        }
        d[i] = out;
    }
}

void BrightenIt(uint16_t* d, const uint16_t* s, int n)
{
    for (int i = 0; i < n; i++) {
        uint16_t out = 0;
        for (int c = 0; c < 3; c++) {
            int dv = d[i] & kMasks[c];
            // Leaving zero channels alone keeps a transparent destination transparent. The cap
            // stops carries: red 0xF800 + 0x0800 would be 0x10000 and is held at 0xF800.
            if (dv) dv = std::min(dv + (s[i] & kMasks[c]), int(kMasks[c]));
            out |= uint16_t(dv);
        }
        d[i] = out;
    }
}

// The lower clamp also lifts channels that were 0: pure red 0xF800 with all deltas 0 comes out as
// 0xF821. The mask after the clamp drops stray low bits when a delta is not a whole number of
// units.
void ColorizeIt(uint16_t* p, int n, int dr, int dg, int db)
{
    const int delta[3] = {dr, dg, db};
    for (int i = 0; i < n; i++) {
        if (!p[i]) continue;
        uint16_t out = 0;
        for (int c = 0; c < 3; c++)
            out |= uint16_t(std::clamp((p[i] & kMasks[c]) + delta[c], kUnits[c], int(kMasks[c])) & kMasks[c]);
        p[i] = out;
    }
}

void ColorOutAsm(uint16_t* p, int w, int h, int dr, int dg, int db, int rmin, int gmin, int bmin)
{
    if (w < 1 || h < 1) return;
    const int delta[3] = {dr, dg, db};
    const int floor[3] = {rmin, gmin, bmin};
    size_t n = size_t(w) * size_t(h);
    for (size_t i = 0; i < n; i++) {
        uint16_t out = 0;
        for (int c = 0; c < 3; c++) {
            int v = p[i] & kMasks[c];
            // Only channels strictly above their floor move, and the lower limit is 0 rather than
            // one unit. The floors use the same in-place scale as the deltas.
            if (v > floor[c]) v = std::clamp(v + delta[c], 0, int(kMasks[c])) & kMasks[c];
            out |= uint16_t(v);
        }
        p[i] = out;
    }
}

void HueBlueIt(uint16_t* p, int n)
{
    for (int i = 0; i < n; i++) {
        if (!p[i]) continue;
        int r = R5(p[i]), g = G6(p[i]), b = B5(p[i]);
        // Green is halved to match the five-bit channels. A blue of at least 1 keeps dark pixels
        // visible: red 1 alone averages to 0 and is raised to 1.
        int blue = std::min(31, std::max(1, (r + g / 2 + b) / 3));
        if (r) r = std::max(1, r / 3);
        if (g) g = std::max(1, g / 3);
        p[i] = Pack(r, g, blue);
    }
}

void GrayScaleIt(uint16_t* p, int n)
{
    for (int i = 0; i < n; i++) {
        if (!p[i]) continue;
        // Works on green's 0..63 scale, so red and blue are doubled. White gives (62 + 63 + 62) /
        // 3 = 62, packed as 31, 62, 31; the minimum of 1 still leaves a green bit set.
        int g = std::min(63, std::max(1, (2 * R5(p[i]) + G6(p[i]) + 2 * B5(p[i])) / 3));
        p[i] = Pack(g >> 1, g, g >> 1);
    }
}

void FadeInto(uint16_t* d, const uint16_t* s, int n)
{
    // Dropping each channel's lowest bit first keeps the halves from carrying
    // into the neighbouring channel.
    for (int i = 0; i < n; i++)
        if (s[i]) d[i] = uint16_t(((d[i] & 0xF7DE) >> 1) + ((s[i] & 0xF7DE) >> 1));
}

void FlipBitmapVert(uint16_t* p, int w, int h)
{
    if (!p || w < 1 || h < 2) return;
    std::vector<uint16_t> tmp(static_cast<size_t>(w));
    size_t bytes = size_t(w) * 2;
    // Swaps rows from the outside in through a one-row buffer; with an odd height the middle row
    // stays put. Rows must be packed, w pixels apart.
    for (int top = 0, bottom = h - 1; top < bottom; top++, bottom--) {
        uint16_t* a = p + size_t(top) * w;
        uint16_t* b = p + size_t(bottom) * w;
        memcpy(tmp.data(), a, bytes);
        memcpy(a, b, bytes);
        memcpy(b, tmp.data(), bytes);
    }
}

// Fills three 4096-byte tables, so table needs 12288 bytes. FadeToColor keeps five bits of red and
// blue, so those targets belong in 0..31.
void SetFadeToColor(uint8_t* table, int r, int g, int b)
{
    const int target[3] = {r, g, b};
    for (int c = 0; c < 3; c++) {
        int t = std::clamp(target[c], 0, 63);
        uint8_t* tab = table + 4096 * c;
        // Row i mixes (64 - i) parts target with i parts original. Row 0 is pure target, while row
        // 63 still falls short of the original: 31 towards 0 gives 63 * 31 >> 6 = 30.
        for (int i = 0; i < 64; i++)
            for (int o = 0; o < 64; o++) tab[i * 64 + o] = uint8_t((64 * t + i * (o - t)) >> 6);
    }
}

void FadeToColor(
    uint16_t* dst, const uint16_t* src, const uint8_t* table, int x, int y, int w, int h, int level, int pitch)
{
    if (!dst || !src || !table || w < 1 || h < 1) return;
    int i = std::clamp(level, 0, 255) >> 2;
    const uint8_t* red = table + i * 64;
    const uint8_t* green = table + 4096 + i * 64;
    const uint8_t* blue = table + 8192 + i * 64;
    for (int r = 0; r < h; r++) {
        const uint16_t* s = src + size_t(r) * w;
        // Source row 0 lands on the lowest destination line, y + h - 1. Nothing is clipped, so the
        // caller must keep the rectangle inside dst; pitch counts pixels.
        uint16_t* d = dst + (int64_t(y) + h - 1 - r) * pitch + x;
        for (int c = 0; c < w; c++) d[c] = Pack(red[R5(s[c])] & 31, green[G6(s[c])] & 63, blue[B5(s[c])] & 31);
    }
}

void DoScaling(uint8_t* dst, const uint8_t* src, int srcpitch, int w, int h, int xstep, int ystep, int xfrac, int yfrac)
{
    if (!dst || !src || w < 1 || h < 1) return;
    // Each output row moves at least one source row on, whereas xstep may be 0 to repeat columns.
    int rowStep = std::max(1, ystep);
    int64_t srcRow = 0;
    int yacc = 0;
    for (int r = 0; r < h; r++) {
        const uint8_t* s = src + srcRow * srcpitch;
        int64_t col = 0;
        int xacc = 0;
        for (int c = 0; c < w; c++) {
            *dst++ = s[col];
            col += xstep;
            xacc += xfrac;
            // Fractions count in ten-thousandths and carry at most once a step, so they must stay
            // below 10000. With xstep 1 and xfrac 5000 the columns read are 0, 1, 3, 4, 6.
            if (xacc >= 10000) {
                xacc -= 10000;
                col++;
            }
        }
        srcRow += rowStep;
        yacc += yfrac;
        if (yacc >= 10000) {
            yacc -= 10000;
            srcRow++;
        }
    }
}

void asm_delay(int n)
{
    unsigned count = unsigned(n) & 0xFFFF;
    // Only the low 16 bits count, so 0 and 65536 both give the longest loop. The volatile counter
    // keeps the compiler from removing it.
    if (count == 0) count = 65536;
    for (volatile unsigned i = 0; i < count; i = i + 1) { }
}

void AssemTest(int, int, int)
{
}

void WaitVS()
{
}
