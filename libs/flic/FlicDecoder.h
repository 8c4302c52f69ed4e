// One open FLI/FLC animation: reads the file frame by frame and keeps the
// current picture (an 8-bit Allegro bitmap) and its 256-entry palette
// (components 0..63).
//
// Every size and count taken from the file is checked against the file and
// the picture before it is used; a bad file makes Open or NextFrame fail
// with a message in Error(), and the decoder never reads or writes outside
// its buffers. A frame that fails leaves the animation broken: only a new
// Open plays it again. Allegro must be installed before Open (the frame
// bitmap is an Allegro bitmap). Not thread-safe.
#pragma once
#include <allegro.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class FlicDecoder {
public:
    FlicDecoder();
    ~FlicDecoder();
    FlicDecoder(const FlicDecoder&) = delete;
    FlicDecoder& operator=(const FlicDecoder&) = delete;

    // Opens the file and checks its header; the picture starts black with an
    // all-black palette and no frame decoded.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return File != nullptr; }

    // Decodes the next frame: FLI_OK, FLI_EOF after the last frame (unless
    // loop, which starts again from the first), FLI_ERROR on a bad frame,
    // FLI_NOT_OPEN when nothing is open.
    int NextFrame(bool loop);

    int Width() const { return W; }
    int Height() const { return H; }
    int Frames() const { return FrameCount; }
    int FrameTime() const { return Speed; } // ms per frame
    int Frame() const { return Current; }   // last frame decoded, 0 = none
    BITMAP* Bitmap() const { return Bmp; }
    RGB* Palette() { return Pal; }
    const std::string& Error() const { return Err; }

    // Applies the sub-chunks of one frame body (the bytes after the 16-byte
    // frame header) to a picture and palette. Exposed so that tests and the
    // fuzz target can feed it crafted chunks directly.
    static bool ApplyFrame(
        const uint8_t* body, size_t size, unsigned subChunks, BITMAP* bmp, RGB* pal, std::string* err);

private:
    bool Fail(const std::string& why);
    bool ReadAt(int64_t pos, uint8_t* out, size_t n);
    void Restart();

    FILE* File = nullptr;
    std::string Path;
    int64_t FileSize = 0;
    int64_t FirstFrame = 0;
    int64_t Pos = 0;
    int64_t FilePos = -1; // where the stream stands, -1 when unknown
    bool Broken = false;
    int W = 0, H = 0, FrameCount = 0, Speed = 0, Current = 0;
    BITMAP* Bmp = nullptr;
    PALETTE Pal;
    std::vector<uint8_t> Buffer;
    std::string Err;
};
