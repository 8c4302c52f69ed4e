/*
 * Fills a Bitmap from PCX, JPEG, TGA, IMG and already compressed picture files, and saves its
 * surface as IMG. A name usually gets a default extension and is resolved to a path, or is turned
 * into a "library#member" name when a library handle is given. The decoders' result then goes to
 * ReplaceSurface, which installs it as the Bitmap's surface. LoadTGA and LoadCompressedData end
 * instead with a malloc'ed buffer in CData and its length in CDataSize. The loaders return 1 on
 * success and 0 on failure, but JPEGExists answers the other way round.
 */
#include <allegro.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "CData.h"
#include "kglob.h"
#include "ImageFiles.h"
#include "PaintedTexts.h"
#include "ProgramReport.h"
#include "SurfaceOps.h"
#include "VideoClass.h"
#include "hostkit.h"

namespace {

std::string WithExtension(const char* name, const char* ext)
{
    std::string n = name ? name : "";
    // The extension counts wherever it stands and case matters: "a.pcx.old" is left alone, while
    // "A.PCX" becomes "A.PCX.pcx".
    if (n.find(ext) == std::string::npos) n += ext;
    return n;
}

// IMG names take ".img" unless they already end in a three-letter extension
// or mention ".img".
std::string ImgName(const char* name)
{
    std::string n = name ? name : "";
    const size_t len = n.size();
    // Only a dot four places from the end counts as an extension, so "logo.tga" is kept but
    // "logo.jpeg" becomes "logo.jpeg.img".
    if ((len >= 4 && n[len - 4] == '.') || n.find(".img") != std::string::npos) return n;
    return n + ".img";
}

const char* BaseName(const char* name)
{
    const char* slash = std::strrchr(name, '/');
    return slash ? slash + 1 : name;
}

// "library#member" of library handle lib; empty when the handle names none.
std::string LibraryMember(int lib, const char* name)
{
    if (lib < 0 || lib >= LIB_FILE_ENTRIES || !LibFileName[lib][0] || !name) return std::string();
    // Directories are dropped from the name: "art/x.pcx" looks for the member "x.pcx".
    return std::string(LibFileName[lib]) + "#" + BaseName(name);
}

bool FileExists(const std::string& path)
{
    struct stat st;
    // A directory also counts as existing, since only the success of stat is asked.
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

int ClampByte(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

} // namespace

int Bitmap::LoadPCX(const char* name, int lib, int, unsigned char)
{
    // The old picture goes before anything is tried, so a failed load leaves the Bitmap without
    // one.
    FreeMemory();
    if (!name) return 0;
    std::string path = lib == -1 ? ResolveImageName(WithExtension(name, ".pcx").c_str()) : LibraryMember(lib, name);
    std::vector<uint8_t> bytes;
    BITMAP* b = nullptr;
    if (ReadImageFile(path, bytes)) b = DecodePCX(bytes.data(), bytes.size());
    if (!b) {
        // A failed read and a failed decode both leave b null; only for a plain file does the
        // message tell a missing one apart.
        if (lib == -1 && !FileExists(path))
            std::printf("Bitmap::LoadPCX %s does not exist\n", path.c_str());
        else
            std::printf("Bitmap::LoadPCX problem loading pcx %s\n", path.c_str());
        return 0;
    }
    ReplaceSurface(b);
    return 1;
}

int Bitmap::LoadJPEG(const char* name, int lib, int, unsigned char)
{
    FreeMemory();
    if (!name) return 0;
    BITMAP* b = nullptr;
    std::string path;
    const int oldDepth = get_color_depth();
    // Allegro's loaders convert to the current colour depth, so it is set to 16 for the load. It
    // is restored before the result is tested, so a failure cannot leave it changed.
    set_color_depth(16);
    if (lib == -1) {
        path = ResolveImageName(WithExtension(name, ".jpg").c_str());
        if (!path.empty()) b = load_jpeg(path.c_str(), nullptr);
    } else {
        path = LibraryMember(lib, name);
        std::vector<uint8_t> bytes;
        if (ReadImageFile(path, bytes)) b = load_memory_jpeg(bytes.data(), bytes.size());
    }
    set_color_depth(oldDepth);
    if (!b) {
        if (lib == -1 && !FileExists(path)) std::printf("LoadJPEG() file not found: %s\n", path.c_str());
        return 0;
    }
    ReplaceSurface(b);
    return 1;
}

// Returns 0 when the picture is there and 1 when it is not or the name is null. A plain name is
// tested as given, without extension or path resolving; a library member is tested by reading it.
int Bitmap::JPEGExists(const char* name, int lib, int, unsigned char)
{
    if (!name) return 1;
    if (lib == -1) return FileExists(name) ? 0 : 1;
    std::vector<uint8_t> bytes;
    return ReadImageFile(LibraryMember(lib, name), bytes) ? 0 : 1;
}

int Bitmap::LoadTGA_32(const char* name)
{
    if (!name) return 0;
    std::string path = ResolveImageName(WithExtension(name, ".tga").c_str());
    if (!FileExists(path)) {
        std::printf("Bitmap::LoadTGA_32: %s does not exist\n", path.c_str());
        return 0;
    }
    std::vector<uint8_t> bytes;
    BITMAP* b = ReadImageFile(path, bytes) ? DecodeTGA(bytes.data(), bytes.size()) : nullptr;
    if (!b) return 0;
    // Reached only after a successful decode, so a failed load keeps the earlier picture.
    ReplaceSurface(b);
    return 1;
}

int Bitmap::LoadTGA(const char* name)
{
    // The 32-bit surface is only a stage: its pixels are split into 16-bit colours and a separate
    // alpha plane, which are compressed together.
    if (!LoadTGA_32(name)) return 0;
    // The old compressed data goes first. If compression fails later, the Bitmap keeps the 32-bit
    // picture and has no CData.
    std::free(CData);
    CData = nullptr;
    CDataSize = 0;
    const int w = Width, h = Height;
    const size_t n = static_cast<size_t>(w) * h;
    std::vector<uint16_t> colours(n), alphas(n);
    const int brightness = KGlob.TgaBrightness;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(AllegBmp->line[y]);
        for (int x = 0; x < w; ++x) {
            int p = static_cast<int>(row[x]);
            int r = getr32(p), g = getg32(p), b = getb32(p), a = geta32(p);
            // A little noise hides the banding of 8-bit ramps in 5-6-5.
            if (r > 1 && r < 254) r = ClampByte(r + Random(6) - 3);
            // Green has six bits in 5-6-5 against five for red and blue, so its steps are finer
            // and it needs less noise. Values at both ends are skipped, which keeps pure black and
            // white even.
            if (g > 1 && g < 254) g = ClampByte(g + Random(2) - 1);
            if (b > 2 && b < 254) b = ClampByte(b + Random(6) - 3);
            // Fully clear pixels and those of 250 or more keep their alpha. With a brightness of
            // 20, 100 becomes 120 and 240 is held to 255.
            if (a > 0 && a < 250) a = ClampByte(a + brightness);
            const size_t i = static_cast<size_t>(y) * w + x;
            // Alpha is tested after the adjustment, so a pixel that a negative brightness brings
            // to 0 loses its colour too.
            colours[i] = a ? Surface::Rgb16(r, g, b) : 0;
            alphas[i] = static_cast<uint16_t>(a);
        }
    }
    const size_t bound = CompressBitmapBound(w, h);
    uint8_t* buf = bound ? static_cast<uint8_t*>(std::malloc(bound + 4)) : nullptr;
    uint32_t size = 0;
    if (buf) CompressBitmap(buf, colours.data(), &size, w, h, 6, alphas.data(), 0);
    // Size stays 0 when the bound is 0 or malloc fails, so those cases end here together with a
    // failed compression.
    if (size == 0) {
        std::printf("compress error\n");
        std::free(buf);
        return 0;
    }
    // The 32-bit surface is no longer needed. CData is set only after this call, so that the new
    // buffer is not among what it releases.
    FreeMemory();
    uint8_t* shrunk = static_cast<uint8_t*>(std::realloc(buf, size + 4));
    // When realloc fails the old block is still valid, so it is kept at its larger size.
    CData = shrunk ? shrunk : buf;
    CDataSize = size + 4;
    return 1;
}

int Bitmap::LoadData(const char* name, unsigned char, int)
{
    if (!name) return 0;
    std::string path = ResolveImageName(ImgName(name).c_str());
    std::vector<uint8_t> bytes;
    if (!ReadImageFile(path, bytes)) {
        std::printf("Bitmap::LoadData %s does not exist\n", path.c_str());
        return 0;
    }
    // ReplaceSurface waits for a valid decode, so on failure the earlier picture stays.
    BITMAP* b = DecodeIMG(bytes.data(), bytes.size());
    if (!b) {
        std::printf("Bitmap::LoadData %s is not a valid image\n", path.c_str());
        return 0;
    }
    ReplaceSurface(b);
    // A picture made by the program and shown by a module (the tournament
    // winners pictures) carries its texts' places in a side file, as the
    // painted art does, so that the check sees the texts of such a picture
    // on show.
    ReadPaintedTextsBeside(this, path, name ? name : "");
    return 1;
}

bool Bitmap::SaveData(const char* name)
{
    if (!name || !AllegBmp) return false;
    std::string path = ResolveImageName(ImgName(name).c_str());
    return !path.empty() && SaveIMGFile(path.c_str(), AllegBmp);
}

// A caller's file is read from its current position and left open just after the data when the
// load succeeds, so pictures stored one after another can be read in turn. Only a file opened here
// is closed here.
int Bitmap::LoadCompressedData(const char* name, FILE* f)
{
    FILE* own = nullptr;
    std::string path;
    if (!f) {
        path = ResolveImageName(name);
        own = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
        // The name is tried as given first, and ".spr" is added only if that fails and the name
        // does not contain it.
        if (!own && name && !std::strstr(name, ".spr")) {
            path = ResolveImageName((std::string(name) + ".spr").c_str());
            own = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
        }
        if (!own) {
            std::printf("Bitmap::LoadCompressedData could not open file: %s\n", path.c_str());
            return 0;
        }
        f = own;
    }
    uint8_t head[16];
    int result = 0;
    if (std::fread(head, 1, sizeof head, f) == sizeof head) {
        // Values are little-endian and built byte by byte, whatever the host's order: 10 02 00 00
        // in hex gives 528. The cast before the shift keeps a high top byte from overflowing a
        // signed int.
        auto u32 = [&](int o) {
            return static_cast<uint32_t>(head[o]) | (static_cast<uint32_t>(head[o + 1]) << 8)
                | (static_cast<uint32_t>(head[o + 2]) << 16) | (static_cast<uint32_t>(head[o + 3]) << 24);
        };
        const uint32_t size = u32(4);
        const int32_t w = static_cast<int32_t>(u32(8)), h = static_cast<int32_t>(u32(12));
        // The header is checked before its size is used for the allocation. Sides are read as
        // signed, so a value with the top bit set turns negative and is refused.
        if (size >= 4 && size <= IMAGE_FILE_MAX_BYTES && w >= 0 && h >= 0 && w <= BITMAP_MAX_SIDE
            && h <= BITMAP_MAX_SIDE) {
            uint8_t* data = static_cast<uint8_t*>(std::malloc(size + 4));
            const char* why = nullptr;
            // Validation runs only on a complete read. After a short read or a failed malloc, why
            // is still null and the message carries no reason.
            if (data && std::fread(data, 1, size, f) == size && CDataValidate(data, size, w, h, &why)) {
                // Four zero bytes follow the data but are not counted in CDataSize. The old buffer
                // is freed only now, so bad data leaves the earlier picture in place.
                std::memset(data + size, 0, 4);
                std::free(CData);
                CData = data;
                CDataSize = size;
                Width = w;
                Height = h;
                result = 1;
            } else {
                std::printf("Bitmap::LoadCompressedData: bad picture data%s%s\n", why ? ": " : "", why ? why : "");
                std::free(data);
            }
        } else {
            std::printf("Bitmap::LoadCompressedData: bad picture header\n");
        }
    }
    if (own) std::fclose(own);
    return result;
}
