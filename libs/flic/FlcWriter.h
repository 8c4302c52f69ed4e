// Writes 8-bit frames with their palettes (components 0..63) as an FLC file
// that the player and other FLC readers play.
//
// Every frame is stored whole: run-length packed, or raw when packing would
// not make it smaller; the palette goes into a frame when it differs from
// the previous frame's (always into the first). Close adds the ring frame
// that standard players use to loop and fills in the header. Sizes are
// 1..4096 pixels a side; at most 65535 frames.
//
// The writer owns its open file. A failure (bad size, write error, frame
// of the wrong size) leaves the writer failed: later calls return false,
// Close removes the partial file and Error() says what went wrong. The
// destructor closes a file still open.
#pragma once
#include <allegro.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class FlcWriter {
public:
    FlcWriter() = default;
    ~FlcWriter();
    FlcWriter(const FlcWriter&) = delete;
    FlcWriter& operator=(const FlcWriter&) = delete;

    bool Open(const std::string& path, int width, int height, uint32_t frameTimeMs);
    // pixels: height rows of width bytes, pitch bytes apart.
    bool AddFrame(const uint8_t* pixels, int pitch, const RGB* palette);
    // An 8-bit bitmap of the file's size.
    bool AddFrame(BITMAP* frame, const RGB* palette);
    bool Close();

    int Frames() const { return int(FrameCount); }
    const std::string& Error() const { return Err; }

    // The run-length form of one line, as the file stores it (exposed for
    // tests).
    static void PackLine(const uint8_t* line, int width, std::vector<uint8_t>* out);

private:
    bool Fail(const std::string& why);
    bool WriteFrame(const std::vector<uint8_t>& pixels, const RGB* palette, bool withPalette);
    bool Put(const std::vector<uint8_t>& bytes);

    FILE* File = nullptr;
    std::string Path;
    int W = 0, H = 0;
    uint32_t Speed = 0;
    uint32_t FrameCount = 0;
    uint32_t Frame2Offset = 0;
    uint32_t Written = 0;
    bool Failed = false;
    std::vector<uint8_t> FirstPixels;
    PALETTE FirstPal, LastPal;
    std::string Err;
};
