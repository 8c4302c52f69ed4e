// Feeds arbitrary bytes to the asset library reader as the index file
// "THEFILES.DAT" and asks for the count, every name and a load of the first
// items: a damaged index must only give no items or refused names.
#include <allegro.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "LCLibrary.h"
#include "NVRAMImage.h"
#include "OfflineRoot.h"
#include "RADBitmap.h"

namespace {

std::string LibraryParent()
{
    static std::string dir;
    if (!dir.empty()) return dir;
    static testsupport::OfflineRoot root("korba-libfuzz");
    dir = root.Path() + "/libs";
    const std::string cmd = "mkdir -p '" + dir + "/fuzzlib'";
    if (std::system(cmd.c_str()) != 0) std::abort();
    NVRAMData.CurrentLanguage = 1;
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string parent = LibraryParent();
    FILE* f = std::fopen((parent + "/fuzzlib/THEFILES.DAT").c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    LCLibraryClass lib;
    std::string name = parent + "/fuzzlib";
    if (!lib.OpenLibrary(&name[0], 15)) std::abort();
    const int count = lib.GetNumItemsInFile();
    if (count < 0) std::abort();
    for (int i = 0; i < count + 3 && i < 64; ++i) {
        const char* item = lib.GetLibStringByIndex(i);
        if (item && std::string(item).size() >= LC_ITEM_NAME_SIZE) std::abort();
    }
    for (int i = 0; i < 3; ++i) {
        if (RADBitmap* b = lib.ExplodeLibBitmap(i)) freeframe(b);
        if (KSmack* h = lib.ExplodeLibAnim(i)) AnimationClose(h);
    }
    return 0;
}
