/*
 * Builds each animation frame in memory and appends it to the file, keeping a running byte count
 * that later supplies the file size and the second frame's offset. Open writes a blank header,
 * AddFrame gathers the rows without gaps and hands them to WriteFrame, which wraps the palette and
 * picture chunks in one frame chunk, and Close adds the ring frame before going back to fill in
 * the header. The first picture and the palettes are remembered between calls, because the ring
 * frame and the choice to store a palette depend on them.
 */
#include "FlcWriter.h"

#include "FlicFormat.h"

#include <cstring>

using namespace flicfmt;

namespace {

void AppendU16(std::vector<uint8_t>* out, uint16_t v)
{
    out->push_back(uint8_t(v));
    out->push_back(uint8_t(v >> 8));
}

void AppendU32(std::vector<uint8_t>* out, uint32_t v)
{
    for (int i = 0; i < 4; i++) out->push_back(uint8_t(v >> (8 * i)));
}

// Appends a sub-chunk with its header, padded to an even size as readers
// of the format expect.
void AppendChunk(std::vector<uint8_t>* out, uint16_t type, const std::vector<uint8_t>& data)
{
    // The stored size counts the header and the pad byte too: 5 data bytes give 6 + 5 + 1 = 12, so
    // a reader stepping by the size lands on the next chunk.
    size_t size = ChunkHeaderSize + data.size() + (data.size() & 1);
    AppendU32(out, uint32_t(size));
    AppendU16(out, type);
    out->insert(out->end(), data.begin(), data.end());
    if (data.size() & 1) out->push_back(0);
}

// Compares the colour components one by one, because Allegro's RGB also holds a filler byte that
// must not make equal palettes differ.
bool SamePalette(const RGB* a, const RGB* b)
{
    for (int i = 0; i < PAL_SIZE; i++)
        if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) return false;
    return true;
}

} // namespace

// The result of this Close is lost, so a caller that must know whether the file is complete has to
// call Close itself.
FlcWriter::~FlcWriter()
{
    if (File) Close();
}

bool FlcWriter::Fail(const std::string& why)
{
    // Only the first reason is kept; the calls that follow a failure would otherwise replace it
    // with "not open".
    if (!Failed) Err = Path + ": " + why;
    Failed = true;
    return false;
}

bool FlcWriter::Put(const std::vector<uint8_t>& bytes)
{
    if (fwrite(bytes.data(), 1, bytes.size(), File) != bytes.size()) return Fail("write error");
    // Counts complete writes only, the blank header included, so Written is the file offset where
    // the next frame starts.
    Written += uint32_t(bytes.size());
    return true;
}

bool FlcWriter::Open(const std::string& path, int width, int height, uint32_t frameTimeMs)
{
    if (File) Close();
    Path = path;
    Err.clear();
    Failed = false;
    FrameCount = Frame2Offset = Written = 0;
    // Checked before fopen, which would already have emptied an existing file of that name.
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide)
        return Fail("frame size must be 1.." + std::to_string(MaxSide) + " a side");
    File = fopen(path.c_str(), "wb");
    if (!File) return Fail("cannot create the file");
    W = width;
    H = height;
    Speed = frameTimeMs;
    // The header is written again, complete, by Close.
    return Put(std::vector<uint8_t>(HeaderSize, 0));
}

void FlcWriter::PackLine(const uint8_t* line, int width, std::vector<uint8_t>* out)
{
    size_t countAt = out->size();
    out->push_back(0);
    unsigned packets = 0;
    int x = 0;
    while (x < width) {
        int run = 1;
        while (x + run < width && run < 127 && line[x + run] == line[x]) run++;
        if (run >= 3 || (run == 2 && x + run == width)) {
            out->push_back(uint8_t(run));
            out->push_back(line[x]);
            x += run;
        } else {
            // Literal bytes up to the next run of three or more.
            int n = 0;
            // Takes at least one byte, since a run of three starting at x went to the branch
            // above; the outer loop therefore moves on each time.
            while (x + n < width && n < 127) {
                if (x + n + 2 < width && line[x + n] == line[x + n + 1] && line[x + n] == line[x + n + 2]) break;
                n++;
            }
            out->push_back(uint8_t(-n));
            out->insert(out->end(), line + x, line + x + n);
            x += n;
        }
        packets++;
    }
    // Old readers count packets instead of pixels; a count that does not fit
    // is written as 0, which newer readers ignore anyway.
    (*out)[countAt] = packets <= 255 ? uint8_t(packets) : 0;
}

bool FlcWriter::WriteFrame(const std::vector<uint8_t>& pixels, const RGB* palette, bool withPalette)
{
    std::vector<uint8_t> chunks;
    uint16_t count = 0;
    if (withPalette) {
        std::vector<uint8_t> data;
        AppendU16(&data, 1);
        data.push_back(0); // skip
        data.push_back(0); // 256 entries
        for (int i = 0; i < PAL_SIZE; i++)
            for (int v : {palette[i].r, palette[i].g, palette[i].b}) {
                // Repeating the top two bits below spreads the range: 63 becomes 252 | 3 = 255,
                // and 32 becomes 128 | 2 = 130, which shifted right by two is 32 again.
                v &= 63;
                data.push_back(uint8_t((v << 2) | (v >> 4))); // full 0..255, exact back to 0..63
            }
        AppendChunk(&chunks, Color256, data);
        count++;
    }
    std::vector<uint8_t> packed;
    for (int y = 0; y < H; y++) PackLine(pixels.data() + size_t(y) * size_t(W), W, &packed);
    if (packed.size() < pixels.size())
        AppendChunk(&chunks, ByteRun, packed);
    else
        AppendChunk(&chunks, FliCopy, pixels);
    count++;

    std::vector<uint8_t> frame;
    AppendU32(&frame, uint32_t(FrameHeaderSize + chunks.size()));
    AppendU16(&frame, FrameType);
    AppendU16(&frame, count);
    // Eight bytes are filled so far; the delay and the reserved bytes become zero.
    frame.resize(FrameHeaderSize, 0);
    frame.insert(frame.end(), chunks.begin(), chunks.end());
    // Added in 64 bits so the sum cannot wrap, and tested before a byte of the frame is written.
    if (uint64_t(Written) + frame.size() > 0xFFFFFFFFu) return Fail("file would pass 4 GB");
    return Put(frame);
}

bool FlcWriter::AddFrame(const uint8_t* pixels, int pitch, const RGB* palette)
{
    if (!File || Failed) return Fail("not open");
    if (!pixels || !palette || pitch < W) return Fail("frame without pixels or palette");
    if (FrameCount >= 0xFFFF) return Fail("more than 65535 frames");
    std::vector<uint8_t> px(size_t(W) * size_t(H));
    for (int y = 0; y < H; y++)
        memcpy(px.data() + size_t(y) * size_t(W), pixels + size_t(y) * size_t(pitch), size_t(W));
    // LastPal holds nothing before the first frame, so the frame count has to be tested first.
    bool withPalette = FrameCount == 0 || !SamePalette(palette, LastPal);
    // Must be taken before the write, while Written still points at the start of the second frame.
    if (FrameCount == 1) Frame2Offset = Written;
    if (!WriteFrame(px, palette, withPalette)) return false;
    if (FrameCount == 0) {
        FirstPixels = px;
        memcpy(FirstPal, palette, sizeof FirstPal);
    }
    // Updated only after a successful write, so it matches the palette a reader holds at this
    // point in the file.
    memcpy(LastPal, palette, sizeof LastPal);
    FrameCount++;
    return true;
}

bool FlcWriter::AddFrame(BITMAP* frame, const RGB* palette)
{
    if (!frame || bitmap_color_depth(frame) != 8 || frame->w != W || frame->h != H)
        return Fail("frame is not an 8-bit bitmap of the file's size");
    if (!File || Failed) return Fail("not open");
    std::vector<uint8_t> px(size_t(W) * size_t(H));
    for (int y = 0; y < H; y++) memcpy(px.data() + size_t(y) * size_t(W), frame->line[y], size_t(W));
    return AddFrame(px.data(), W, palette);
}

bool FlcWriter::Close()
{
    if (!File) return false;
    bool ok = !Failed;
    if (ok && FrameCount == 0) ok = Fail("no frames");
    if (ok) {
        // The ring frame turns the last picture back into the first; with whole
        // frames that is simply the first frame again.
        uint32_t ringOffset = Written;
        // Goes straight to WriteFrame, so the ring frame is not added to FrameCount.
        ok = WriteFrame(FirstPixels, FirstPal, !SamePalette(FirstPal, LastPal));
        uint8_t hdr[HeaderSize] = {};
        // Read after the ring frame is written, so the size covers it.
        PutU32(hdr + HdrFileSize, Written);
        PutU16(hdr + HdrMagic, MagicFlc);
        PutU16(hdr + HdrFrames, uint16_t(FrameCount));
        PutU16(hdr + HdrWidth, uint16_t(W));
        PutU16(hdr + HdrHeight, uint16_t(H));
        PutU16(hdr + HdrDepth, 8);
        PutU16(hdr + HdrFlags, 3);
        PutU32(hdr + HdrSpeed, Speed);
        PutU16(hdr + HdrAspectX, 1);
        PutU16(hdr + HdrAspectY, 1);
        PutU32(hdr + HdrFrame1, uint32_t(HeaderSize));
        // With a single picture the ring frame is the second frame in the file.
        PutU32(hdr + HdrFrame2, FrameCount > 1 ? Frame2Offset : ringOffset);
        if (ok && (fseek(File, 0, SEEK_SET) != 0 || fwrite(hdr, 1, sizeof hdr, File) != sizeof hdr))
            ok = Fail("write error");
    }
    // fclose flushes buffered bytes, so it can fail even when each fwrite succeeded.
    if (fclose(File) != 0 && ok) ok = Fail("write error");
    File = nullptr;
    if (!ok) remove(Path.c_str());
    FirstPixels.clear();
    return ok;
}
