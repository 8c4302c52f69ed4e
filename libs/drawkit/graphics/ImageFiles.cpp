/*
 * Turns IMG, PCX and TGA bytes held in memory into new Allegro bitmaps, and writes bitmaps back
 * out in those three formats. Each decoder takes a pointer and a length, checks header, picture
 * size and available bytes before it creates the bitmap, and answers null when something does not
 * fit; a bitmap it returns is the caller's to destroy. IMG and PCX pictures become 16-bit, TGA
 * pictures 32-bit with alpha. The savers build the complete file in a vector first; IMG and TGA
 * then replace the file at a path, while PCX goes to a descriptor the caller has opened.
 */
#include "ImageFiles.h"

#include <allegro.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "kglob.h"
#include "SafeFiles.h"
#include "SurfaceOps.h"

namespace {

uint16_t U16(const uint8_t* p)
{
    // Low byte first, put together bytewise so that p needs no alignment: 0x34 0x12 gives 0x1234.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
int32_t I32(const uint8_t* p)
{
    // The bytes are widened to unsigned before shifting, since a top byte of 0x80 or more would
    // overflow a signed int. The result may be negative; SizeOk turns such a side away.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8)
        | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
void PutU16(uint8_t* p, unsigned v)
{
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
}
void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = (v >> (8 * i)) & 0xFF;
}

// Takes 64-bit sides so that the product of two 32-bit values cannot overflow. The later byte
// counts and int casts rely on this check having passed.
bool SizeOk(long long w, long long h)
{
    return w >= 1 && h >= 1 && w <= BITMAP_MAX_SIDE && h <= BITMAP_MAX_SIDE && w * h <= BITMAP_MAX_PIXELS;
}

// write may take fewer bytes than offered, so the rest is offered again until nothing is left. On
// false, the part already written stays in the file.
bool WriteAll(int fd, const uint8_t* p, size_t n)
{
    while (n) {
        ssize_t k = ::write(fd, p, n);
        if (k <= 0) return false;
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

// Writes a whole buffer to path through a fresh file renamed over it: a
// failed write leaves the old file, and a link planted at the path is
// replaced, never followed.
bool WriteFileImage(const char* path, const std::vector<uint8_t>& bytes)
{
    return path && ReplaceWholeFile(path, bytes.data(), bytes.size(), 0644);
}

// Reads one pixel as 16-bit colour whatever the depth of the bitmap. An 8-bit pixel is looked up
// in Allegro's current palette, so that must be the picture's own when saving.
uint16_t Pixel16(BITMAP* b, int x, int y)
{
    int d = bitmap_color_depth(b);
    if (d == 16) return Surface::Get(b, x, y);
    int p = getpixel(b, x, y);
    return Surface::Rgb16(getr_depth(d, p), getg_depth(d, p), getb_depth(d, p));
}

} // namespace

// An empty result means no usable name, either null or too long. FileLoc and the name are joined
// without a separator, so FileLoc has to bring its own trailing slash. The limit applies to the
// joined path, including any '#member' part.
std::string ResolveImageName(const char* name)
{
    if (!name) return std::string();
    std::string path = name[0] == '/' ? std::string(name) : std::string(FileLoc) + name;
    if (path.size() > 254) {
        std::fprintf(stderr, "image path too long: %s\n", path.c_str());
        return std::string();
    }
    return path;
}

bool ImageFileExists(const std::string& path)
{
    if (path.empty()) return false;
    // A library member has no directory entry of its own, so the only test is to read it; this
    // costs as much as loading it.
    if (path.find('#') != std::string::npos) {
        std::vector<uint8_t> tmp;
        return ReadImageFile(path, tmp);
    }
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

BITMAP* DecodeIMG(const uint8_t* data, size_t size)
{
    if (!data || size < IMG_HEADER_BYTES) return nullptr;
    long long w = I32(data), h = I32(data + 4);
    if (!SizeOk(w, h)) return nullptr;
    // Two bytes per pixel must follow the header: 640 x 480 needs 614400 of them. Extra bytes at
    // the end are ignored.
    if (size < IMG_HEADER_BYTES + static_cast<size_t>(w * h * 2)) return nullptr;
    BITMAP* b = create_bitmap_ex(16, static_cast<int>(w), static_cast<int>(h));
    if (!b) return nullptr;
    const uint8_t* p = data + IMG_HEADER_BYTES;
    // Rows are stored top first without padding, and the 16-bit values go into the bitmap
    // unconverted.
    for (int y = 0; y < h; ++y) {
        uint16_t* row = reinterpret_cast<uint16_t*>(b->line[y]);
        for (int x = 0; x < w; ++x, p += 2) row[x] = U16(p);
    }
    return b;
}

// Writes what DecodeIMG reads: width at byte 0, height at byte 4, then the pixels after the
// header. Deeper bitmaps are reduced to 16 bits and lose their alpha.
bool SaveIMGFile(const char* path, BITMAP* bmp)
{
    if (!bmp || !path) return false;
    std::vector<uint8_t> out(IMG_HEADER_BYTES + static_cast<size_t>(bmp->w) * bmp->h * 2);
    PutU32(&out[0], static_cast<uint32_t>(bmp->w));
    PutU32(&out[4], static_cast<uint32_t>(bmp->h));
    uint8_t* p = &out[IMG_HEADER_BYTES];
    for (int y = 0; y < bmp->h; ++y)
        for (int x = 0; x < bmp->w; ++x, p += 2) PutU16(p, Pixel16(bmp, x, y));
    return WriteFileImage(path, out);
}

// PCX: a 128-byte header, run-length coded scan lines (a byte of 0xC0 | n
// repeats the next byte n times), and for 8-bit single-plane pictures a
// 256-colour palette after a 0x0C marker at the end.
BITMAP* DecodePCX(const uint8_t* data, size_t size)
{
    // Byte 2 is the encoding; only run-length coded files are taken.
    if (!data || size < 128 || data[0] != 0x0A || data[2] != 1) return nullptr;
    const int bpp = data[3];
    const int planes = data[65];
    // The header stores inclusive corners, hence the + 1: 0 to 639 is 640 wide. Reversed corners
    // give zero or less, which SizeOk refuses.
    const long long w = static_cast<long long>(U16(data + 8)) - U16(data + 4) + 1;
    const long long h = static_cast<long long>(U16(data + 10)) - U16(data + 6) + 1;
    const long long bpl = U16(data + 66);
    if (!SizeOk(w, h)) return nullptr;
    const bool paletted8 = bpp == 8 && planes == 1;
    const bool rgb = bpp == 8 && (planes == 3 || planes == 4);
    const bool mono = bpp == 1 && planes >= 1 && planes <= 4;
    if (!paletted8 && !rgb && !mono) return nullptr;
    // bpl is the length of one plane's line and must cover the width, or the pixel loop would read
    // beyond its plane. A 1-bit line of 10 pixels needs (10 + 7) / 8 = 2 bytes.
    if (bpl < (w * bpp + 7) / 8 || bpl > 65535) return nullptr;
    size_t end = size;
    const uint8_t* palette = nullptr;
    if (paletted8) {
        // 769 is the marker plus 256 entries of 3 bytes. The size is tested first so that size -
        // 769 cannot wrap, and end then stops the run decoder short of the palette.
        if (size < 128 + 769 || data[size - 769] != 0x0C) return nullptr;
        palette = data + size - 768;
        end = size - 769;
    }
    // The planes of a scan line follow one another: three planes of 640 bytes make a line of 1920.
    const long long lineBytes = bpl * planes;
    const long long total = lineBytes * h;
    // A run of two bytes yields at most 63: a body that cannot hold the
    // picture is refused before anything is allocated for it.
    if (static_cast<long long>(end - 128) * 63 / 2 + 63 < total) return nullptr;
    std::vector<uint8_t> raw(static_cast<size_t>(total));
    size_t in = 128;
    long long out = 0;
    // Runs are decoded over the whole picture, so one may cross a line or plane boundary, and a
    // run past the last byte is cut off. 0xC5 0x20 yields five bytes of 0x20. A count of zero
    // writes nothing but still uses up its two bytes, so the loop always moves on.
    while (out < total) {
        if (in >= end) return nullptr;
        uint8_t c = data[in++];
        long long n = 1;
        if ((c & 0xC0) == 0xC0) {
            n = c & 0x3F;
            if (in >= end) return nullptr;
            c = data[in++];
        }
        for (; n > 0 && out < total; --n) raw[static_cast<size_t>(out++)] = c;
    }
    BITMAP* b = create_bitmap_ex(16, static_cast<int>(w), static_cast<int>(h));
    if (!b) return nullptr;
    for (int y = 0; y < h; ++y) {
        const uint8_t* line = &raw[static_cast<size_t>(y * lineBytes)];
        uint16_t* row = reinterpret_cast<uint16_t*>(b->line[y]);
        for (int x = 0; x < w; ++x) {
            int r, g, bl;
            if (paletted8) {
                const uint8_t* e = palette + 3 * line[x];
                r = e[0], g = e[1], bl = e[2];
            } else if (rgb) {
                r = line[x], g = line[bpl + x], bl = line[2 * bpl + x];
            } else {
                int index = 0;
                // Each plane supplies one bit of the colour index, the leftmost pixel being the
                // highest bit: x = 10 is byte 1, mask 0x20. Four planes give an index up to 15,
                // which stays inside the 16-colour palette at byte 16 of the header.
                for (int p = 0; p < planes; ++p)
                    if (line[p * bpl + x / 8] & (0x80 >> (x % 8))) index |= 1 << p;
                if (planes == 1) {
                    r = g = bl = index ? 255 : 0;
                } else {
                    const uint8_t* e = data + 16 + 3 * index;
                    r = e[0], g = e[1], bl = e[2];
                }
            }
            row[x] = Surface::Rgb16(r, g, bl);
        }
    }
    return b;
}

// Writes three 8-bit planes at the descriptor's current position and leaves the descriptor open
// for the caller.
bool WritePCX(int fd, BITMAP* bmp)
{
    if (!bmp || fd < 0) return false;
    const int w = bmp->w, h = bmp->h;
    const int bpl = (w + 1) & ~1; // lines are an even number of bytes
    std::vector<uint8_t> out(128, 0);
    out[0] = 0x0A;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    // Inclusive corners again, so one less than the size; the upper left corner stays 0, 0.
    PutU16(&out[8], w - 1);
    PutU16(&out[10], h - 1);
    PutU16(&out[12], 72);
    PutU16(&out[14], 72);
    out[65] = 3;
    PutU16(&out[66], bpl);
    PutU16(&out[68], 1);
    std::vector<uint8_t> plane(bpl);
    for (int y = 0; y < h; ++y) {
        for (int p = 0; p < 3; ++p) {
            for (int x = 0; x < bpl; ++x) {
                uint16_t c = x < w ? Pixel16(bmp, x, y) : 0;
                int v = p == 0 ? Surface::Red8(c) : (p == 1 ? Surface::Green8(c) : Surface::Blue8(c));
                // Fill the low bits so that white stays 255.
                plane[x] = static_cast<uint8_t>(p == 1 ? (v | (v >> 6)) : (v | (v >> 5)));
            }
            // Runs start afresh for each plane of each line and stop at 63, the most the six count
            // bits hold.
            for (int x = 0; x < bpl;) {
                int n = 1;
                while (x + n < bpl && n < 63 && plane[x + n] == plane[x]) ++n;
                // A single byte with both top bits set would be read back as a count, so it is
                // written as a run of one: 0xFF becomes 0xC1 0xFF. Other single bytes go out bare.
                if (n > 1 || (plane[x] & 0xC0) == 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | n));
                out.push_back(plane[x]);
                x += n;
            }
        }
    }
    return WriteAll(fd, out.data(), out.size());
}

// TGA: an 18-byte header, an id field, an optional colour map, then pixels
// raw or run-length coded (a packet byte: bit 7 set repeats one pixel
// (n & 0x7F) + 1 times, clear copies that many).
BITMAP* DecodeTGA(const uint8_t* data, size_t size)
{
    if (!data || size < 18) return nullptr;
    const int idLen = data[0], mapType = data[1], type = data[2];
    const int mapFirst = U16(data + 3), mapLen = U16(data + 5), mapBits = data[7];
    const long long w = U16(data + 12), h = U16(data + 14);
    const int bits = data[16], desc = data[17];
    // Types 9 to 11 are the run-length forms of 1 (colour-mapped), 2 (true colour) and 3 (grey),
    // so type 10 has base 2. Types 4 to 8 keep their number as base and are refused.
    const bool rle = type >= 9;
    const int base = rle ? type - 8 : type;
    if (base < 1 || base > 3 || (rle && type > 11) || !SizeOk(w, h)) return nullptr;
    if (base == 1 && (mapType != 1 || bits != 8)) return nullptr;
    if (base == 2 && bits != 15 && bits != 16 && bits != 24 && bits != 32) return nullptr;
    if (base == 3 && bits != 8) return nullptr;
    size_t pos = 18 + static_cast<size_t>(idLen);
    std::vector<uint32_t> map;
    if (mapType == 1) {
        if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) return nullptr;
        const size_t mapBytes = static_cast<size_t>(mapLen) * ((mapBits + 7) / 8);
        if (pos > size || size - pos < mapBytes) return nullptr;
        // A colour map is read even when the pixels do not use it, because pos has to land behind
        // it. Entries become 32-bit colours once, here, so pixels need only a lookup.
        for (int i = 0; i < mapLen; ++i) {
            const uint8_t* e = data + pos + static_cast<size_t>(i) * ((mapBits + 7) / 8);
            uint32_t c;
            if (mapBits >= 24)
                c = makeacol32(e[2], e[1], e[0], mapBits == 32 ? e[3] : 255);
            else {
                unsigned v = U16(e);
                c = makeacol32(((v >> 10) & 31) << 3, ((v >> 5) & 31) << 3, (v & 31) << 3, 255);
            }
            map.push_back(c);
        }
        pos += mapBytes;
    } else if (mapType != 0) {
        return nullptr;
    }
    const int bytesPP = (bits + 7) / 8;
    const long long count = w * h;
    if (pos > size) return nullptr;
    const size_t avail = size - pos;
    if (!rle && static_cast<long long>(avail) < count * bytesPP) return nullptr;
    // One packet covers at most 128 pixels and takes at least 1 + bytesPP bytes. 640 x 480 at 24
    // bits needs 2400 packets, so a body under 9600 bytes is refused before the pixels are
    // allocated.
    if (rle && static_cast<long long>(avail) < (count + 127) / 128 * (1 + bytesPP)) return nullptr;

    // Converts one stored pixel; the caller has made sure that its bytes are there. False means an
    // index outside the map. The map may start above zero: with mapFirst 16, a stored 20 is entry
    // 4.
    auto toColour = [&](const uint8_t* p, uint32_t& c) {
        switch (base) {
        case 1: {
            int index = p[0] - mapFirst;
            if (index < 0 || index >= static_cast<int>(map.size())) return false;
            c = map[index];
            return true;
        }
        case 3:
            c = makeacol32(p[0], p[0], p[0], 255);
            return true;
        default:
            if (bits == 32)
                c = makeacol32(p[2], p[1], p[0], p[3]);
            else if (bits == 24)
                c = makeacol32(p[2], p[1], p[0], 255);
            else {
                unsigned v = U16(p);
                c = makeacol32(((v >> 10) & 31) << 3, ((v >> 5) & 31) << 3, (v & 31) << 3, 255);
            }
            return true;
        }
    };

    std::vector<uint32_t> px(static_cast<size_t>(count));
    long long n = 0;
    while (n < count) {
        if (!rle) {
            // No bounds test is needed per pixel, since the length of a raw body was checked as a
            // whole above.
            if (!toColour(data + pos, px[static_cast<size_t>(n)])) return nullptr;
            pos += bytesPP;
            ++n;
            continue;
        }
        if (pos >= size) return nullptr;
        const uint8_t packet = data[pos++];
        const long long run = (packet & 0x7F) + 1;
        if (packet & 0x80) {
            // pos moves only after such a test and so never exceeds size, which keeps the
            // subtraction from wrapping.
            if (size - pos < static_cast<size_t>(bytesPP)) return nullptr;
            uint32_t c;
            if (!toColour(data + pos, c)) return nullptr;
            pos += bytesPP;
            for (long long i = 0; i < run && n < count; ++i) px[static_cast<size_t>(n++)] = c;
        } else {
            // Packets may cross rows. Pixels beyond the last one wanted are neither read nor
            // stored.
            for (long long i = 0; i < run && n < count; ++i) {
                if (size - pos < static_cast<size_t>(bytesPP)) return nullptr;
                if (!toColour(data + pos, px[static_cast<size_t>(n++)])) return nullptr;
                pos += bytesPP;
            }
        }
    }
    BITMAP* b = create_bitmap_ex(32, static_cast<int>(w), static_cast<int>(h));
    if (!b) return nullptr;
    const bool topDown = desc & 0x20, rightToLeft = desc & 0x10;
    for (long long y = 0; y < h; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(b->line[topDown ? y : h - 1 - y]);
        for (long long x = 0; x < w; ++x) row[rightToLeft ? w - 1 - x : x] = px[static_cast<size_t>(y * w + x)];
    }
    return b;
}

// 32-bit bitmaps keep full colour and alpha. Other depths pass through Pixel16 and are written as
// 24-bit, with only 16-bit precision.
bool SaveTGAFile(const char* path, BITMAP* bmp)
{
    if (!bmp || !path) return false;
    const int depth = bitmap_color_depth(bmp);
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;
    PutU16(&out[12], bmp->w);
    PutU16(&out[14], bmp->h);
    out[16] = depth == 32 ? 32 : 24;
    // The 8 in 0x28 declares eight alpha bits per pixel.
    out[17] = depth == 32 ? 0x28 : 0x20; // rows top to bottom
    for (int y = 0; y < bmp->h; ++y)
        for (int x = 0; x < bmp->w; ++x) {
            if (depth == 32) {
                int p = getpixel(bmp, x, y);
                out.insert(out.end(),
                    {static_cast<uint8_t>(getb32(p)), static_cast<uint8_t>(getg32(p)), static_cast<uint8_t>(getr32(p)),
                        static_cast<uint8_t>(geta32(p))});
            } else {
                uint16_t c = Pixel16(bmp, x, y);
                out.insert(out.end(),
                    {static_cast<uint8_t>(Surface::Blue8(c)), static_cast<uint8_t>(Surface::Green8(c)),
                        static_cast<uint8_t>(Surface::Red8(c))});
            }
        }
    return WriteFileImage(path, out);
}
