// Builds FLI/FLC bytes by hand for fixtures the writer never produces
// (64-level palettes, line deltas, word deltas, damaged chunks).
#pragma once
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline void U8(Bytes* b, unsigned v)
{
    b->push_back(uint8_t(v));
}
inline void U16(Bytes* b, unsigned v)
{
    U8(b, v);
    U8(b, v >> 8);
}
inline void U32(Bytes* b, uint32_t v)
{
    U16(b, v & 0xFFFF);
    U16(b, v >> 16);
}
inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
inline Bytes Raw(std::initializer_list<unsigned> v)
{
    Bytes b;
    for (unsigned x : v) U8(&b, x);
    return b;
}

// A sub-chunk (or any chunk) with its size and type in front.
inline Bytes Chunk(unsigned type, const Bytes& payload)
{
    Bytes b;
    U32(&b, uint32_t(payload.size() + 6));
    U16(&b, type);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// A frame chunk holding the given sub-chunks.
inline Bytes FrameChunk(std::initializer_list<Bytes> subs)
{
    Bytes body;
    for (const Bytes& s : subs) body.insert(body.end(), s.begin(), s.end());
    Bytes b;
    U32(&b, uint32_t(body.size() + 16));
    U16(&b, 0xF1FA);
    U16(&b, unsigned(subs.size()));
    for (int i = 0; i < 8; i++) U8(&b, 0);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

inline Bytes Header(unsigned magic, unsigned frames, unsigned w, unsigned h, uint32_t speed)
{
    Bytes b(128, 0);
    auto put16 = [&](size_t at, unsigned v) {
        b[at] = uint8_t(v);
        b[at + 1] = uint8_t(v >> 8);
    };
    put16(4, magic);
    put16(6, frames);
    put16(8, w);
    put16(10, h);
    put16(12, 8);
    put16(16, speed & 0xFFFF);
    put16(18, speed >> 16);
    return b;
}

// Header plus frames, with the file size filled in.
inline Bytes FlicFile(const Bytes& header, std::initializer_list<Bytes> frames)
{
    Bytes out = header;
    for (const Bytes& f : frames) out.insert(out.end(), f.begin(), f.end());
    for (int i = 0; i < 4; i++) out[size_t(i)] = uint8_t(out.size() >> (8 * i));
    return out;
}

inline bool WriteBytes(const std::string& path, const Bytes& b)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = b.empty() || fwrite(b.data(), 1, b.size(), f) == b.size();
    return fclose(f) == 0 && ok;
}
