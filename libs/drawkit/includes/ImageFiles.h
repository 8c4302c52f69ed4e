// Image file readers and writers behind Bitmap's loaders: PCX, TGA, JPEG
// (through libjpeg), the system's own raw IMG format and members of library
// files (Allegro data files addressed as "library#member").
//
// Every decoder takes the whole file image with its byte count, checks every
// size and count against it before it allocates or copies, and returns null
// (or false) on anything it cannot decode in full. Pictures are limited to
// BITMAP_MAX_SIDE on a side and BITMAP_MAX_PIXELS in all.
//
// Returned BITMAPs are new Allegro memory bitmaps owned by the caller.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct BITMAP;
struct RGB;

constexpr int BITMAP_MAX_SIDE = 8192;
constexpr long long BITMAP_MAX_PIXELS = 16LL * 1024 * 1024;
// Files larger than this are not read into memory.
constexpr size_t IMAGE_FILE_MAX_BYTES = 64u * 1024 * 1024;

// IMG: int32 width, int32 height, then width x height u16 5-6-5 pixels,
// rows top to bottom, all little-endian; no magic, no version.
constexpr size_t IMG_HEADER_BYTES = 8;

// Picture names: a name beginning with '/' is used unchanged, any other is
// FileLoc followed by the name. Callers spell machine paths through
// MachinePath before they get here. Empty when the result would exceed 254
// characters (a cut path would name another file).
std::string ResolveImageName(const char* name);

// Reads a whole file (or "library#member") into out; false when it cannot be
// opened, is larger than the limit, or is a member that cannot be found.
bool ReadImageFile(const std::string& path, std::vector<uint8_t>& out);
bool ImageFileExists(const std::string& path);

// A 16-bit bitmap from PCX data (8-bit paletted, 24/32-bit planar, 1-bit
// with up to 4 planes).
BITMAP* DecodePCX(const uint8_t* data, size_t size);
// A 32-bit bitmap (with alpha) from TGA data (types 1, 2, 3, 9, 10, 11).
BITMAP* DecodeTGA(const uint8_t* data, size_t size);
// A 16-bit bitmap from IMG data.
BITMAP* DecodeIMG(const uint8_t* data, size_t size);

// JPEG decode parameters.
struct JpegParams {
    int grey = 0;       // 1 = greyscale output
    int scaleDenom = 1; // 1, 2, 4 or 8; anything else means 1
    int fastDct = 0;    // 1 = fast integer DCT, no fancy upsampling
    int colours = 256;  // used only at 8-bit colour depth
    int dither = 0;
};
// A bitmap of Allegro's current colour depth (16 unless changed); at 8-bit
// depth pal receives the palette. Null on any failure.
BITMAP* load_jpeg(const char* path, RGB* pal);
BITMAP* load_jpeg_ex(const char* path, RGB* pal, const JpegParams& params);
// From a JPEG image in memory of the given length (never read past it).
BITMAP* load_memory_jpeg(const unsigned char* data, size_t size, RGB* pal = nullptr);

// Writers. All refuse to write when the bitmap is missing and report a
// failed write as false (removing the partial file).
bool SaveIMGFile(const char* path, BITMAP* bmp);
bool SaveTGAFile(const char* path, BITMAP* bmp);
// 24-bit PCX into an open file descriptor (the caller owns it).
bool WritePCX(int fd, BITMAP* bmp);

// A member of a library held in memory: the data file image (after its pack
// magic) and the member's base name. False when the layout does not hold or
// the member is missing or individually packed.
bool FindLibraryMember(const uint8_t* data, size_t size, const char* member, std::vector<uint8_t>& out);
