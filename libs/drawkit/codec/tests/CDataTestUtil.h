// Helpers shared by the codec and compositor tests: byte-exact stream
// builders and a per-channel reference blend that does not use the spread
// trick the production code relies on.
#pragma once
#include <cstdint>
#include <vector>

#include "CData.h"

struct Stream {
    std::vector<uint8_t> bytes;
    Stream& W(uint16_t w)
    {
        bytes.push_back(uint8_t(w));
        bytes.push_back(uint8_t(w >> 8));
        return *this;
    }
    Stream& A(uint16_t px, uint8_t level)
    {
        W(px);
        bytes.push_back(level);
        bytes.push_back(0);
        return *this;
    }
};

inline std::vector<uint8_t> Encode(
    const std::vector<uint16_t>& px, int w, int h, int mode = 4, const std::vector<uint16_t>* alpha = nullptr)
{
    std::vector<uint8_t> out(CompressBitmapBound(w, h) + 16, 0xCD);
    uint32_t size = 0;
    CompressBitmap(out.data(), px.data(), &size, w, h, mode, alpha ? alpha->data() : nullptr);
    out.resize(size);
    return out;
}

// (s x (32 - t) + d x t) / 32, channel by channel, truncated.
inline uint16_t RefBlend(uint16_t s, uint16_t d, int t)
{
    int r = ((s >> 11) * (32 - t) + (d >> 11) * t) / 32;
    int g = (((s >> 5) & 63) * (32 - t) + ((d >> 5) & 63) * t) / 32;
    int b = ((s & 31) * (32 - t) + (d & 31) * t) / 32;
    return uint16_t((r << 11) | (g << 5) | b);
}

inline uint16_t Rgb(int r5, int g6, int b5)
{
    return uint16_t((r5 << 11) | (g6 << 5) | b5);
}
