// Little-endian word access for CData streams. The streams are byte arrays
// with no alignment (files, pools), so words are assembled byte by byte.
#pragma once
#include <cstdint>

#include "CData.h"

inline uint16_t GetWord(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

inline void SetWord(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

inline void PutWord(uint8_t*& p, uint16_t v)
{
    SetWord(p, v);
    p += 2;
}

// 5-6-5 pixels spread as B + (G << 10) + (R << 22): one 32-bit multiply then
// scales all three channels without carries between them (weights 0..32).
inline uint32_t Spread(uint16_t p)
{
    return uint32_t(p & 0x1F) | (uint32_t((p >> 5) & 0x3F) << 10) | (uint32_t(p >> 11) << 22);
}

// Narrows a sum of spread pixels whose weights add up to 32.
inline uint16_t Narrow32(uint32_t sum)
{
    return uint16_t(((sum >> 5) & 31) | (((sum >> 15) & 63) << 5) | (((sum >> 27) & 31) << 11));
}

// d = (s x (32 - t) + d x t) / 32 per channel, t = 0..32.
inline uint16_t Blend32(uint16_t s, uint16_t d, int t)
{
    return Narrow32(Spread(s) * uint32_t(32 - t) + Spread(d) * uint32_t(t));
}

// Moves p past the current line. False when the image ended (or the stream
// holds a word no drawer knows) before the line did.
inline bool SkipLine(const uint8_t*& p)
{
    for (;;) {
        uint16_t w = GetWord(p);
        p += 2;
        int n = w & 0x3FF;
        switch (w >> 10) {
        case CDATA_TYPE_TRANS:
            break;
        case CDATA_TYPE_SOLID:
            p += 2 * n;
            break;
        case CDATA_TYPE_ALPHA:
            p += 4 * n;
            break;
        case CDATA_TYPE_EOL:
            return true;
        default:
            return false;
        }
    }
}
