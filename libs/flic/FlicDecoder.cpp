/*
 * Plays an animation by walking the file's chunks from a remembered position and applying each
 * frame to one bitmap and palette that live as long as the file is open. Open checks the header
 * and calls Restart; NextFrame finds the next frame chunk, reads it whole into a buffer and passes
 * its body to ApplyFrame, which gives each sub-chunk to the decoder for its type. Delta chunks
 * change only parts of the picture, so frames have to be applied in order, starting from the black
 * state that Restart sets. The decoders read through a bounded cursor and check each position in
 * the picture before they write there.
 */
#include "FlicDecoder.h"

#include "FlicFormat.h"

#include <cstring>
#include <sys/stat.h>

using namespace flicfmt;

namespace {

// A bounded reader over one chunk: every Take checks the bytes are there.
struct Cursor {
    const uint8_t* P;
    size_t Left;
    // Hands out a pointer into the chunk itself, not a copy, so it is valid only while the frame's
    // bytes are. On failure the cursor does not move.
    bool Take(size_t n, const uint8_t** out)
    {
        if (n > Left) return false;
        *out = P;
        P += n;
        Left -= n;
        return true;
    }
    bool U8(unsigned* v)
    {
        const uint8_t* p;
        if (!Take(1, &p)) return false;
        *v = p[0];
        return true;
    }
    bool U16(unsigned* v)
    {
        const uint8_t* p;
        if (!Take(2, &p)) return false;
        *v = GetU16(p);
        return true;
    }
};

// Returns false so that a decoder can set the message and give up in one statement; err may be
// null.
bool Bad(std::string* err, const char* why)
{
    if (err) *err = why;
    return false;
}

// Each packet skips some entries and then sets a row of them; index carries on from packet to
// packet. Entries that no packet touches keep their colours from earlier frames.
bool DecodeColor(Cursor c, RGB* pal, bool sixBit, std::string* err)
{
    unsigned packets;
    if (!c.U16(&packets)) return Bad(err, "palette chunk too short");
    unsigned index = 0;
    for (unsigned i = 0; i < packets; i++) {
        unsigned skip, count;
        if (!c.U8(&skip) || !c.U8(&count)) return Bad(err, "palette packet cut short");
        // The count is one byte, so 0 stands for a full palette: skip 0 and count 0 set entries
        // 0..255.
        if (count == 0) count = 256;
        index += skip;
        if (index + count > 256) return Bad(err, "palette packet runs past entry 255");
        const uint8_t* rgb;
        if (!c.Take(3 * count, &rgb)) return Bad(err, "palette colours cut short");
        for (unsigned k = 0; k < count; k++, index++) {
            // The 256-level form keeps the top six bits; the 64-level form is
            // already 0..63 but old writers leave junk in the top bits.
            pal[index].r = sixBit ? (rgb[3 * k] & 63) : (rgb[3 * k] >> 2);
            pal[index].g = sixBit ? (rgb[3 * k + 1] & 63) : (rgb[3 * k + 1] >> 2);
            pal[index].b = sixBit ? (rgb[3 * k + 2] & 63) : (rgb[3 * k + 2] >> 2);
        }
    }
    return true;
}

// Fills the picture line by line from the top. A byte of 0 or more repeats the next value, a
// negative one copies that many bytes, the opposite of the signs in the delta chunks.
bool DecodeByteRun(Cursor c, BITMAP* bmp, std::string* err)
{
    const int w = bmp->w;
    for (int y = 0; y < bmp->h; y++) {
        unsigned ignoredCount; // only old readers used it; lines end at the width
        if (!c.U8(&ignoredCount)) return Bad(err, "run-length picture cut short");
        uint8_t* line = bmp->line[y];
        int x = 0;
        while (x < w) {
            unsigned t;
            if (!c.U8(&t)) return Bad(err, "run-length line cut short");
            // The byte is signed: 254 reads as -2, a copy of two bytes.
            int n = int8_t(t);
            if (n >= 0) {
                unsigned v;
                if (!c.U8(&v)) return Bad(err, "run-length repeat cut short");
                // Tested before the write, so x never passes w and a finished line ends at exactly
                // w.
                if (x + n > w) return Bad(err, "run-length repeat runs past the line");
                memset(line + x, int(v), size_t(n));
                x += n;
            } else {
                const uint8_t* src;
                // n is negative here, so x - n is the position after the copy: x = 10 and n = -2
                // give 12.
                if (x - n > w) return Bad(err, "run-length copy runs past the line");
                if (!c.Take(size_t(-n), &src)) return Bad(err, "run-length copy cut short");
                memcpy(line + x, src, size_t(-n));
                x -= n;
            }
        }
    }
    return true;
}

// Changes one block of consecutive lines, starting at the line number given first; lines outside
// it keep the previous picture. Within a line each packet skips pixels that stay the same, then
// copies bytes (count of 0 or more) or repeats one value (negative count).
bool DecodeDeltaFli(Cursor c, BITMAP* bmp, std::string* err)
{
    unsigned y, lines;
    if (!c.U16(&y) || !c.U16(&lines)) return Bad(err, "line-delta chunk too short");
    for (unsigned i = 0; i < lines; i++, y++) {
        if (y >= unsigned(bmp->h)) return Bad(err, "line-delta below the picture");
        uint8_t* line = bmp->line[y];
        unsigned packets;
        if (!c.U8(&packets)) return Bad(err, "line-delta line cut short");
        unsigned x = 0;
        for (unsigned p = 0; p < packets; p++) {
            unsigned skip, t;
            if (!c.U8(&skip) || !c.U8(&t)) return Bad(err, "line-delta packet cut short");
            // The skip alone may carry x past the line; the checks below catch that before
            // anything is written, as they add the length to x.
            x += skip;
            int n = int8_t(t);
            if (n >= 0) {
                const uint8_t* src;
                if (x + unsigned(n) > unsigned(bmp->w)) return Bad(err, "line-delta copy runs past the line");
                if (!c.Take(size_t(n), &src)) return Bad(err, "line-delta copy cut short");
                memcpy(line + x, src, size_t(n));
                x += unsigned(n);
            } else {
                unsigned v;
                if (!c.U8(&v)) return Bad(err, "line-delta repeat cut short");
                if (x + unsigned(-n) > unsigned(bmp->w)) return Bad(err, "line-delta repeat runs past the line");
                memset(line + x, int(v), size_t(-n));
                x += unsigned(-n);
            }
        }
    }
    return true;
}

// Changes lines anywhere in the picture, with pixel data in pairs. Each line starts with one or
// more words whose top two bits tell a skip, a last pixel or a packet count apart.
bool DecodeDeltaFlc(Cursor c, BITMAP* bmp, std::string* err)
{
    unsigned lines;
    if (!c.U16(&lines)) return Bad(err, "word-delta chunk too short");
    const unsigned w = unsigned(bmp->w), h = unsigned(bmp->h);
    unsigned y = 0;
    // Counts only lines that have a packet count. Skip and last-pixel words leave it alone, but
    // each uses up two bytes of the chunk, so the loop still ends.
    while (lines > 0) {
        unsigned word;
        if (!c.U16(&word)) return Bad(err, "word-delta line cut short");
        switch (word & 0xC000) {
        case 0xC000: // lines to skip, as a negative number
            // 0xFFFE gives 0x10000 - 0xFFFE = 2 lines down.
            y += 0x10000 - word;
            continue;
        case 0x8000: // last pixel of an odd-width line
            if (y >= h) return Bad(err, "word-delta below the picture");
            // The low byte is the pixel. y stays put, because the packet count for this same line
            // is still to come.
            bmp->line[y][w - 1] = uint8_t(word);
            continue;
        case 0x4000:
            return Bad(err, "word-delta has an undefined opcode");
        }
        // The top bits are clear here, so word is the packet count itself. It may be 0, which just
        // moves on to the next line.
        if (y >= h) return Bad(err, "word-delta below the picture");
        uint8_t* line = bmp->line[y];
        unsigned x = 0;
        for (unsigned p = 0; p < word; p++) {
            unsigned skip, t;
            if (!c.U8(&skip) || !c.U8(&t)) return Bad(err, "word-delta packet cut short");
            x += skip;
            int n = int8_t(t);
            if (n >= 0) {
                const uint8_t* src;
                // n counts pairs, so a count of 3 covers six pixels.
                if (x + 2 * unsigned(n) > w) return Bad(err, "word-delta copy runs past the line");
                if (!c.Take(2 * size_t(n), &src)) return Bad(err, "word-delta copy cut short");
                memcpy(line + x, src, 2 * size_t(n));
                x += 2 * unsigned(n);
            } else {
                const uint8_t* pair;
                if (!c.Take(2, &pair)) return Bad(err, "word-delta repeat cut short");
                if (x + 2 * unsigned(-n) > w) return Bad(err, "word-delta repeat runs past the line");
                // Writes the same two pixels -n times; the check above made room for both bytes of
                // each pair.
                for (int k = 0; k < -n; k++, x += 2) {
                    line[x] = pair[0];
                    line[x + 1] = pair[1];
                }
            }
        }
        y++;
        lines--;
    }
    return true;
}

// Takes the rows one at a time, since the stored picture has no gaps while the bitmap is reached
// through its line pointers.
bool DecodeCopy(Cursor c, BITMAP* bmp, std::string* err)
{
    for (int y = 0; y < bmp->h; y++) {
        const uint8_t* src;
        if (!c.Take(size_t(bmp->w), &src)) return Bad(err, "raw picture cut short");
        memcpy(bmp->line[y], src, size_t(bmp->w));
    }
    return true;
}

} // namespace

// Works on the caller's picture and palette directly, so when a later sub-chunk fails, the changes
// made by earlier ones remain.
bool FlicDecoder::ApplyFrame(
    const uint8_t* body, size_t size, unsigned subChunks, BITMAP* bmp, RGB* pal, std::string* err)
{
    Cursor all{body, size};
    for (unsigned i = 0; i < subChunks; i++) {
        const uint8_t* head;
        if (!all.Take(ChunkHeaderSize, &head)) return Bad(err, "frame holds fewer chunks than it says");
        uint32_t chunkSize = GetU32(head);
        uint16_t type = GetU16(head + 4);
        // The lower bound comes first: without it the subtraction would wrap for a size below 6.
        if (chunkSize < ChunkHeaderSize || chunkSize - ChunkHeaderSize > all.Left)
            return Bad(err, "chunk size does not fit its frame");
        // The decoder gets its own cursor, limited to this chunk, so bad data cannot make it read
        // on into the next one.
        Cursor c{all.P, chunkSize - ChunkHeaderSize};
        // Steps by the stated size, however much the decoder uses, so pad bytes and chunks of
        // other types are passed over.
        all.P += c.Left;
        all.Left -= c.Left;
        bool ok = true;
        switch (type) {
        case Color256:
            ok = DecodeColor(c, pal, false, err);
            break;
        case Color64:
            ok = DecodeColor(c, pal, true, err);
            break;
        case DeltaFlc:
            ok = DecodeDeltaFlc(c, bmp, err);
            break;
        case DeltaFli:
            ok = DecodeDeltaFli(c, bmp, err);
            break;
        case Black:
            clear_to_color(bmp, 0);
            break;
        case ByteRun:
            ok = DecodeByteRun(c, bmp, err);
            break;
        case FliCopy:
            ok = DecodeCopy(c, bmp, err);
            break;
        default:
            break; // postage stamps and newer extensions change nothing we show
        }
        if (!ok) return false;
    }
    return true;
}

FlicDecoder::FlicDecoder()
{
    memset(Pal, 0, sizeof Pal);
}

FlicDecoder::~FlicDecoder()
{
    Close();
}

// Returns to the unopened state and may be called repeatedly. Path and Err are left alone: Open
// closes first and then calls Fail, which still needs the path.
void FlicDecoder::Close()
{
    if (File) fclose(File);
    File = nullptr;
    if (Bmp) destroy_bitmap(Bmp);
    Bmp = nullptr;
    W = H = FrameCount = Speed = Current = 0;
    Broken = false;
    Buffer.clear();
    Buffer.shrink_to_fit();
}

bool FlicDecoder::Fail(const std::string& why)
{
    Err = Path + ": " + why;
    return false;
}

bool FlicDecoder::ReadAt(int64_t pos, uint8_t* out, size_t n)
{
    // Chunks are read in file order: a seek to where the stream already is
    // would still throw its buffer away and cost a system call, for every
    // one of a font's hundreds of frames.
    if (pos != FilePos && fseeko(File, off_t(pos), SEEK_SET) != 0) {
        FilePos = -1;
        return false;
    }
    const bool whole = fread(out, 1, n, File) == n;
    // After a short read the stream's place is unknown; -1 matches no real position and so forces
    // a seek next time.
    FilePos = whole ? pos + int64_t(n) : -1;
    return whole;
}

bool FlicDecoder::Open(const std::string& path)
{
    Close();
    Path = path;
    Err.clear();
    // Allegro sets system_driver when it is installed; the bitmap made below depends on that.
    if (!system_driver) return Fail("Allegro is not installed");
    File = fopen(path.c_str(), "rb");
    FilePos = 0;
    if (!File) return Fail("cannot open the file");
    struct stat st;
    uint8_t hdr[HeaderSize];
    if (fstat(fileno(File), &st) != 0 || st.st_size < int64_t(HeaderSize) || !ReadAt(0, hdr, sizeof hdr)) {
        Close();
        return Fail("shorter than a header");
    }
    FileSize = st.st_size;
    uint16_t magic = GetU16(hdr + HdrMagic);
    if (magic != MagicFli && magic != MagicFlc) {
        Close();
        return Fail("not an FLI or FLC file");
    }
    int frames = GetU16(hdr + HdrFrames), w = GetU16(hdr + HdrWidth), h = GetU16(hdr + HdrHeight);
    if (frames == 0 || w == 0 || h == 0 || w > MaxSide || h > MaxSide || GetU16(hdr + HdrDepth) != 8) {
        Close();
        return Fail("header has no frames, a bad size or a depth other than 8");
    }
    if (magic == MagicFlc) {
        // The field is unsigned 32-bit but Speed is an int, so larger values are held at the int
        // maximum.
        Speed = int(GetU32(hdr + HdrSpeed) > 0x7FFFFFFF ? 0x7FFFFFFF : GetU32(hdr + HdrSpeed));
        uint32_t first = GetU32(hdr + HdrFrame1);
        // Some writers leave the offset 0; the frames then follow the header.
        FirstFrame = (first >= HeaderSize && first < uint64_t(FileSize)) ? first : int64_t(HeaderSize);
    } else {
        // FLI counts in 1/70 s: 5 becomes 5000 / 70 = 71 ms, rounded down.
        Speed = GetU16(hdr + HdrSpeed) * 1000 / 70;
        FirstFrame = HeaderSize;
    }
    Bmp = create_bitmap_ex(8, w, h);
    if (!Bmp) {
        Close();
        return Fail("no memory for the picture");
    }
    W = w;
    H = h;
    FrameCount = frames;
    // Needs the bitmap and FirstFrame, so it comes after both are set.
    Restart();
    return true;
}

// Black picture and palette are the state the first frame was made for; without clearing, a first
// frame that changes only some lines would show remains of the last one.
void FlicDecoder::Restart()
{
    clear_to_color(Bmp, 0);
    memset(Pal, 0, sizeof Pal);
    Pos = FirstFrame;
    Current = 0;
    Broken = false;
}

int FlicDecoder::NextFrame(bool loop)
{
    if (!File) return FLI_NOT_OPEN;
    // Tested before the loop case below, since Restart clears Broken and would otherwise revive a
    // failed animation.
    if (Broken) return FLI_ERROR;
    // Stops at the header's count, so a ring frame stored after the last picture is never decoded.
    if (Current >= FrameCount) {
        if (!loop) return FLI_EOF;
        // Starting over from the first frame gives the same pictures as the
        // ring frame would, and works for files written without one.
        Restart();
    }
    for (;;) {
        uint8_t head[FrameHeaderSize];
        // Reads just the six-byte chunk header first, as the size must be checked before the
        // buffer is sized by it.
        if (Pos + int64_t(ChunkHeaderSize) > FileSize || !ReadAt(Pos, head, ChunkHeaderSize)) {
            Broken = true;
            Fail("file ends before frame " + std::to_string(Current + 1));
            return FLI_ERROR;
        }
        uint32_t size = GetU32(head);
        uint16_t type = GetU16(head + 4);
        // The lower bound keeps Pos moving forward past chunks that are not frames; the upper one
        // limits the buffer to what is left of the file.
        if (size < ChunkHeaderSize || int64_t(size) > FileSize - Pos) {
            Broken = true;
            Fail("chunk size does not fit the file");
            return FLI_ERROR;
        }
        if (type != FrameType) { // prefix or segment-table chunks carry no picture
            Pos += size;
            continue;
        }
        if (size < FrameHeaderSize) {
            Broken = true;
            Fail("frame chunk shorter than its header");
            return FLI_ERROR;
        }
        Buffer.resize(size);
        // Puts the header back in front, so offsets counted from the start of the chunk, such as
        // FrameSubChunks, work on the buffer.
        std::memcpy(Buffer.data(), head, ChunkHeaderSize);
        // Carries on where the header read stopped, so ReadAt needs no seek.
        if (!ReadAt(Pos + ChunkHeaderSize, Buffer.data() + ChunkHeaderSize, size - ChunkHeaderSize)) {
            Broken = true;
            Fail("read error");
            return FLI_ERROR;
        }
        std::string why;
        if (!ApplyFrame(Buffer.data() + FrameHeaderSize, size - FrameHeaderSize, GetU16(Buffer.data() + FrameSubChunks),
                Bmp, Pal, &why)) {
            Broken = true;
            Fail("frame " + std::to_string(Current + 1) + ": " + why);
            return FLI_ERROR;
        }
        // Position and frame number advance only once the frame has been applied in full.
        Pos += size;
        Current++;
        return FLI_OK;
    }
}
