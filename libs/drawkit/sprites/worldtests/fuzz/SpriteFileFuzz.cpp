// Feeds arbitrary bytes as a compressed sprite file through the loader and
// draws every frame it accepted.
#include <allegro.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "CData.h"
#include "SpriteFile.h"
#include "kglob.h"

namespace {

std::string ScratchFile()
{
    static std::string path;
    if (path.empty()) {
        char tmpl[] = "/tmp/korba-sprfuzz-XXXXXX";
        const char* dir = mkdtemp(tmpl);
        path = std::string(dir ? dir : "/tmp") + "/fuzz.spr";
        // Both statics are constructed before the exit handler is registered, so they are
        // destroyed only after it has run. The handler removes the file first, since a folder must
        // be empty to be removed.
        static std::string folder = dir ? dir : "";
        std::atexit([] {
            std::remove(path.c_str());
            if (!folder.empty()) std::remove(folder.c_str());
        });
        install_allegro(SYSTEM_NONE, &errno, nullptr);
        set_color_depth(16);
    }
    return path;
}

} // namespace

// Writes the input to the scratch file and loads it once per thinning factor, each time into a
// fresh first bitmap.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = ScratchFile();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    static const float thins[] = {1.0f, 1.5f, 3.0f};
    for (float thin : thins) {
        Bitmap* first = new Bitmap(0, 0, 1, &KGlob.Video, 16);
        const int frames = LoadCompAnim(const_cast<char*>(path.c_str()), 0x41, first, thin);
        int seen = 0;
        for (Bitmap* b = first; b; b = b->NextFrame) {
            if (b->CData) {
                // The buffer holds exactly one frame, so a sanitizer can catch drawing that runs
                // past the frame's size.
                std::vector<uint16_t> px(static_cast<size_t>(b->Width) * b->Height);
                DrawCompBitmap(px.data(), b->CData, 0, 0, b->Width, b->Height);
            }
            ++seen;
        }
        // A positive frame count has to match the length of the chain. The abort makes a mismatch
        // show up as a crash the fuzzer records.
        if (frames > 0 && seen != frames) std::abort();
        Bitmap* b = first;
        while (b) {
            Bitmap* next = b->NextFrame;
            delete b;
            b = next;
        }
    }
    return 0;
}
