#include "FontTestEnv.h"
#include <memory>
#include "OfflineRoot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "FlcWriter.h"
#include "NVRAMImage.h"
#include "VideoClass.h"

namespace font_test {

namespace {

BITMAP* memoryScreen = nullptr;
std::unique_ptr<testsupport::OfflineRoot> offline;
std::string root;

class Env : public ::testing::Environment {
public:
    void SetUp() override
    {
        offline.reset(new testsupport::OfflineRoot("korba-fonts"));
        root = offline->Path();
        memoryScreen = create_bitmap_ex(16, 640, 480);
        clear_to_color(memoryScreen, 0);
        VideoClass::SetScreenOverride(memoryScreen);
        VideoClass::current_bitmap = memoryScreen;
        VideoClass::current_handle = -1;
        NVRAMData.CurrentLanguage = 1;
        std::string cmd = "mkdir -p '" + FontsDir() + "'";
        if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "no fonts folder\n");
    }
    void TearDown() override
    {
        VideoClass::SetScreenOverride(nullptr);
        VideoClass::current_bitmap = nullptr;
        destroy_bitmap(memoryScreen);
        offline.reset();
    }
};

const ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

} // namespace

BITMAP* Screen()
{
    return memoryScreen;
}
std::string Root()
{
    return root;
}
std::string FontsDir()
{
    return root + "/usr/local/share/orvel/fonts";
}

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
