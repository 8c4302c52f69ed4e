// The FLI/FLC file layout, shared by the player and the writer.
//
// A file is a 128-byte header followed by chunks. Every chunk starts with a
// u32 size (header included) and a u16 type; a frame chunk holds a count of
// sub-chunks that each change the picture or the palette. All numbers are
// little-endian. Offsets below are from the start of the file or chunk.
#pragma once
#include <cstddef>
#include <cstdint>

namespace flicfmt {

constexpr uint16_t MagicFli = 0xAF11; // 320x200 era: 64-level palette, speed in 1/70 s
constexpr uint16_t MagicFlc = 0xAF12; // any size: 256-level palette, speed in ms

constexpr size_t HeaderSize = 128;
constexpr size_t HdrFileSize = 0; // u32
constexpr size_t HdrMagic = 4;    // u16
constexpr size_t HdrFrames = 6;   // u16, the ring frame not counted
constexpr size_t HdrWidth = 8;    // u16
constexpr size_t HdrHeight = 10;  // u16
constexpr size_t HdrDepth = 12;   // u16, always 8
constexpr size_t HdrFlags = 14;   // u16, 3 once the writer finished the file
constexpr size_t HdrSpeed = 16;   // u32 ms (FLC) or u16 jiffies (FLI)
constexpr size_t HdrAspectX = 38; // u16
constexpr size_t HdrAspectY = 40; // u16
constexpr size_t HdrFrame1 = 80;  // u32, FLC only: offset of the first frame
constexpr size_t HdrFrame2 = 84;  // u32, FLC only: offset of the second frame
static_assert(HdrFrame2 + 4 <= HeaderSize, "header fields fit the header");

constexpr size_t ChunkHeaderSize = 6;  // u32 size, u16 type
constexpr size_t FrameHeaderSize = 16; // chunk header, u16 sub-chunks, u16 delay, 6 reserved
constexpr size_t FrameSubChunks = 6;   // u16
constexpr uint16_t FrameType = 0xF1FA;
static_assert(FrameSubChunks == ChunkHeaderSize, "the sub-chunk count follows the chunk header");
static_assert(FrameSubChunks + 2 + 2 + 6 == FrameHeaderSize, "count, delay and reserved fill the frame header");

// Sub-chunk types of a frame.
constexpr uint16_t Color256 = 4;
constexpr uint16_t DeltaFlc = 7;
constexpr uint16_t Color64 = 11;
constexpr uint16_t DeltaFli = 12;
constexpr uint16_t Black = 13;
constexpr uint16_t ByteRun = 15;
constexpr uint16_t FliCopy = 16;
constexpr uint16_t PostageStamp = 18;

// The player refuses larger pictures: a crafted header must not make it
// allocate gigabytes, and no screen of the machine comes near this.
constexpr int MaxSide = 4096;

inline uint16_t GetU16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void PutU16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
}

} // namespace flicfmt
