// A menu world drawn in a window under a private Xvfb and read back from a
// screenshot: positions, depth order, translucency, a caption and a
// background picture loaded by name.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "ScreenTest.h"

using namespace testsupport;

namespace {

constexpr uint16_t kBack = 0x0010;

std::string ReadText(const std::string& path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

bool WaitForText(const std::string& path, const std::string& text, int ms)
{
    for (int i = 0; i < ms / 100; ++i) {
        if (ReadText(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// A 24-bit PCX of one colour: 64 x 48, written as the machine installs it.
bool WriteBackground(const std::string& path)
{
    std::ofstream f(path, std::ios::binary);
    const int w = 64, h = 48;
    unsigned char head[128] = {};
    head[0] = 10;
    head[1] = 5;
    head[2] = 1;
    head[3] = 8;
    head[8] = (w - 1) & 0xFF;
    head[9] = (w - 1) >> 8;
    head[10] = (h - 1) & 0xFF;
    head[11] = (h - 1) >> 8;
    head[65] = 3;
    head[66] = w & 0xFF;
    head[67] = w >> 8;
    head[68] = 1;
    f.write(reinterpret_cast<const char*>(head), 128);
    // 0x0010 in 5-6-5 is r 0, g 0, b 16 of 31.
    const unsigned char planes[3] = {0, 0, 16 << 3};
    for (int y = 0; y < h; ++y)
        for (int p = 0; p < 3; ++p)
            for (int x = 0; x < w; ++x) {
                const unsigned char c = planes[p];
                if (c >= 0xC0) f.put(static_cast<char>(0xC1));
                f.put(static_cast<char>(c));
            }
    return f.good();
}

} // namespace

TEST(WorldScreen, SpritesReadBackFromTheWindow)
{
    XServer x;
    ASSERT_TRUE(x.Ok());
    char tmpl[] = "/tmp/korba-worldscreen-XXXXXX";
    const std::string root = mkdtemp(tmpl);
    const std::string pictures = root + "/usr/local/share/orvel/menugraphics/";
    ASSERT_EQ(std::system(("mkdir -p " + pictures).c_str()), 0);
    ASSERT_TRUE(WriteBackground(pictures + "back.pcx"));
    const std::string out = root + "/out.txt";
    Program host(x, {WORLD_SCREEN_HOST, "W", pictures}, {"KORBA_ROOT=" + root}, out);
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(WaitForText(out, "ready", 30000)) << ReadText(out);

    Screenshot shot;
    int ox = -1, oy = -1;
    ASSERT_TRUE(WaitForScreen(x, shot, [&](const Screenshot& s) {
        return FindFirstPixel(s, kBack, ox, oy) && s.Pixel565(ox + 60, oy + 60) == 0xF800
            && s.Pixel565(ox + 570, oy + 430) == 0xFFE0;
    })) << "no world frame found";
    struct Probe {
        const char* what;
        int x, y;
        uint16_t want;
    } probes[] = {
        {"background tile", 5, 5, kBack},
        {"background far corner", 639, 479, kBack},
        {"red alone", 60, 60, 0xF800},
        {"green over red (deeper Z)", 120, 100, 0x07E0},
        {"green alone", 190, 160, 0x07E0},
        {"red's right edge", 149, 60, 0xF800},
        {"just right of red", 151, 60, kBack},
        {"moved sprite at its end point", 565, 425, 0xFFE0},
        {"start of the move is left behind", 505, 405, kBack},
    };
    for (const Probe& p : probes) EXPECT_EQ(shot.Pixel565(ox + p.x, oy + p.y), p.want) << p.what;
    // Half-translucent white over dark blue: between the two in every channel.
    const uint16_t veil = shot.Pixel565(ox + 330, oy + 130);
    EXPECT_GT(veil >> 11, 8);
    EXPECT_LT(veil >> 11, 24);
    EXPECT_GT(veil & 31, 16);
    EXPECT_LT(veil & 31, 31);
    // The caption drew light glyph pixels inside its box and nothing outside.
    int light = 0;
    for (int y = 300; y < 340; ++y)
        for (int xx = 300; xx < 500; ++xx)
            if ((shot.Pixel565(ox + xx, oy + y) >> 11) > 20) ++light;
    EXPECT_GT(light, 20) << "caption glyphs";
    for (int xx = 290; xx < 510; ++xx) EXPECT_EQ(shot.Pixel565(ox + xx, oy + 345), kBack) << xx;
    host.Stop();
    // The background was converted to the compressed sprite file once.
    std::ifstream spr(pictures + "back.spr");
    EXPECT_TRUE(spr.good());
    std::system(("rm -rf '" + root + "'").c_str());
}
