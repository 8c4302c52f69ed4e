// One fuzz source for every picture reader; the build picks the reader with
// FUZZ_IMG, FUZZ_PCX, FUZZ_TGA, FUZZ_JPEG or FUZZ_LIBRARY.
#include <allegro.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ImageFiles.h"

namespace {

bool Start()
{
    install_allegro(SYSTEM_NONE, &errno, nullptr);
    set_color_depth(16);
    return true;
}

void Done(BITMAP* b)
{
    if (b) destroy_bitmap(b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = Start();
    (void)started;
#if defined(FUZZ_IMG)
    Done(DecodeIMG(data, size));
#elif defined(FUZZ_PCX)
    Done(DecodePCX(data, size));
#elif defined(FUZZ_TGA)
    Done(DecodeTGA(data, size));
#elif defined(FUZZ_JPEG)
    Done(load_memory_jpeg(data, size));
#elif defined(FUZZ_LIBRARY)
    // The member name is the first byte's worth of text; the rest is the
    // library image after its pack magic.
    if (size < 1) return 0;
    size_t n = data[0] % 16;
    if (size < 1 + n) return 0;
    std::string member(reinterpret_cast<const char*>(data + 1), n);
    std::vector<uint8_t> out;
    if (FindLibraryMember(data + 1 + n, size - 1 - n, member.c_str(), out)) Done(DecodePCX(out.data(), out.size()));
#endif
    return 0;
}
