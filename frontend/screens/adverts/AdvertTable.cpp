// Reading the advert table and checking advert pictures: both come from
// outside the program (the editor, the service's file transfer), so sizes
// and counts are checked before they are used.
#include "AdvertTable.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "MachinePaths.h"
#include "MachineRoot.h"

namespace {

// Builds the value byte by byte, so the host's byte order and the alignment of p play no part. The
// caller must have four readable bytes at p: 80 02 00 00 gives 0x280, or 640.
uint32_t ReadLE32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16
        | static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

int ParseAdvertTable(const uint8_t* data, size_t size, uint32_t seconds[kAdvertScreens])
{
    // Cleared before the null check, so that an early return or a short table still leaves all six
    // times defined.
    for (int i = 0; i < kAdvertScreens; ++i) seconds[i] = 0;
    if (data == nullptr) return 0;
    // The division drops a record that was cut: 11,831 bytes give 5. The cap below keeps a longer
    // file from writing past the end of seconds.
    int whole = static_cast<int>(size / sizeof(AdvertScreenData));
    if (whole > kAdvertScreens) whole = kAdvertScreens;
    for (int i = 0; i < whole; ++i) {
        // Taken as unsigned, so a time with its top bit set clamps to 3600 instead of turning
        // negative.
        const uint32_t t = ReadLE32(data + i * sizeof(AdvertScreenData) + offsetof(AdvertScreenData, DisplaySeconds));
        seconds[i] = t > kAdvertLongestSeconds ? kAdvertLongestSeconds : t;
    }
    return whole;
}

bool ReadAdvertTable(uint32_t seconds[kAdvertScreens])
{
    for (int i = 0; i < kAdvertScreens; ++i) seconds[i] = 0;
    const std::string path = MachinePath(machine::kAdvertTableFile);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    // Static, so calls share this buffer and must not overlap. A longer file fills it exactly and
    // passes without the message below.
    static uint8_t image[kAdvertTableSize];
    const size_t got = std::fread(image, 1, sizeof image, f);
    std::fclose(f);
    const int whole = ParseAdvertTable(image, got, seconds);
    if (got != kAdvertTableSize)
        std::fprintf(stderr, "%s is %zu bytes, not %zu; %d whole screen records used\n", path.c_str(), got,
            kAdvertTableSize, whole);
    return true;
}

void AdvertScreenPath(int screen, char* out, size_t size)
{
    char name[64];
    std::snprintf(name, sizeof name, "%svbbscrn%02d.img", machine::kAdvertScreensFolder, screen);
    std::snprintf(out, size, "%s", MachinePath(name).c_str());
}

bool AdvertImageFits(const uint8_t header[8], long long fileSize)
{
    const int32_t w = static_cast<int32_t>(ReadLE32(header));
    const int32_t h = static_cast<int32_t>(ReadLE32(header + 4));
    if (w < 1 || w > 640 || h < 1 || h > 480) return false;
    // Two bytes a pixel after the 8 bytes of size fields: 640 x 480 needs 614,408. The limits
    // above come first and keep the product small.
    return fileSize == 8 + 2LL * w * h;
}

bool AdvertImageAcceptable(const char* path)
{
    struct stat st;
    // Refuses folders and pipes before fopen, which could wait on a pipe for a writer.
    if (path == nullptr || stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    uint8_t header[8];
    const bool read = std::fread(header, 1, sizeof header, f) == sizeof header;
    std::fclose(f);
    if (!read) {
        std::fprintf(stderr, "%s: advert picture too short for its size fields; not shown\n", path);
        return false;
    }
    if (!AdvertImageFits(header, static_cast<long long>(st.st_size))) {
        std::fprintf(stderr,
            "%s: advert picture of %d x %d does not fit the screen or disagrees with the file's %lld "
            "bytes; not shown\n",
            path, static_cast<int32_t>(ReadLE32(header)), static_cast<int32_t>(ReadLE32(header + 4)),
            static_cast<long long>(st.st_size));
        return false;
    }
    return true;
}
