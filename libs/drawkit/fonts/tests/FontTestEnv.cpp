/*
 * Sets up what the font tests share: a memory screen, a private root with a fonts folder, a
 * predictable palette and a writer for small animations. The environment registers itself during
 * static initialisation, and the accessors read from that one object.
 */
#include "FontTestEnv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "FlcWriter.h"
#include "MachineRoot.h"
#include "MemoryScreen.h"
#include "NVRAMImage.h"
#include "VideoClass.h"

namespace font_test {

namespace {

class Env : public testsupport::MemoryScreenEnvironment {
public:
    Env() : MemoryScreenEnvironment("korba-fonts") { }
    void SetUp() override
    {
        // The base goes first, because Screen() is read on the next line.
        MemoryScreenEnvironment::SetUp();
        VideoClass::current_bitmap = Screen();
        VideoClass::current_handle = -1;
        NVRAMData.CurrentLanguage = 1;
        if (!MakeFolders(FontsDir())) std::fprintf(stderr, "no fonts folder\n");
    }
    void TearDown() override
    {
        // Cleared before the base teardown, so the global does not outlast the screen it points
        // to.
        VideoClass::current_bitmap = nullptr;
        MemoryScreenEnvironment::TearDown();
    }
};

// GoogleTest owns the registered object and deletes it, so it must not be deleted here.
Env* const env = static_cast<Env*>(::testing::AddGlobalTestEnvironment(new Env));

} // namespace

BITMAP* Screen()
{
    return env->Screen();
}
std::string Root()
{
    return env->Path();
}
std::string FontsDir()
{
    return Root() + "/usr/local/share/orvel/fonts";
}

// Channels stay within Allegro's 0 to 63: index 40 gives 40, 16, 23. Indices 64 apart share a
// colour.
RGB TestPalette(int i)
{
    RGB c;
    c.r = static_cast<unsigned char>(i % 64);
    c.g = static_cast<unsigned char>((i * 2) % 64);
    c.b = static_cast<unsigned char>(63 - i % 64);
    c.filler = 0;
    return c;
}

bool WriteFlc(
    const std::string& path, int w, int h, int frames, const std::function<int(int frame, int x, int y)>& pixel)
{
    PALETTE pal;
    for (int i = 0; i < 256; ++i) pal[i] = TestPalette(i);
    FlcWriter writer;
    if (!writer.Open(path, w, h, 10)) return false;
    std::vector<uint8_t> px(static_cast<size_t>(w * h));
    for (int f = 1; f <= frames; ++f) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) px[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(pixel(f, x, y));
        if (!writer.AddFrame(px.data(), w, pal)) return false;
    }
    return writer.Close();
}

} // namespace font_test
