// Feeds arbitrary bytes to the bitmap-font loader as a font file and draws
// a text with whatever loaded: a damaged font must only fail to load.
#include <allegro.h>
#include "OfflineRoot.h"
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Fonts.h"
#include "NVRAMImage.h"
#include "RADBitmap.h"

namespace {

std::string FontFile()
{
    static std::string path;
    if (!path.empty()) return path;
    // Lives as long as the process; the folder goes with it at exit.
    static testsupport::OfflineRoot root("korba-fontfuzz");
    const std::string dir = root.Path() + "/usr/local/share/orvel/fonts";
    const std::string cmd = "mkdir -p '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) std::abort();
    NVRAMData.CurrentLanguage = 1;
    path = dir + "/fuzz.flc";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FontFile();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    BmpFont font(0, 0, nullptr, 0);
    char name[] = "fuzz";
    font.LoadSmackedFont(name, nullptr, 0);
    font.SmackKernOn();
    RADBitmap* t = font.CreateSmackTextBmp("Ag,1\x03x\x07y", 0, 0, 1, 1, 0);
    if (t) freeframe(t);
    font.MonoSpaceOn(5);
    t = font.CreateSmackTextBmp("12,345", 30, 8, -2, 0x80000, 0);
    if (t) freeframe(t);
    return 0;
}
