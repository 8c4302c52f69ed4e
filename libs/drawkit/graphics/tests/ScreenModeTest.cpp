#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ScreenTest.h"
#include "TestFiles.h"

using namespace testsupport;

namespace {

// A scratch folder that goes with the test.
struct TempBase {
    TempBase()
    {
        char tmpl[] = "/tmp/korba-screen-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempBase()
    {
        const std::string cmd = "rm -rf '" + path + "'";
        if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", path.c_str());
    }
    std::string path;
};

// A 4 x 2 IMG picture: colour 0 (transparent) at 0,0 and 3,1; red, blue,
// white, magenta and two greys elsewhere.
const uint16_t kPicture[8] = {0x0000, 0xF800, 0x001F, 0xFFFF, 0xF81F, 0x8410, 0x4208, 0x0000};

std::string WritePicture(const std::string& dir)
{
    std::string path = dir + "/pic.img";
    std::ofstream f(path, std::ios::binary);
    const uint8_t head[8] = {4, 0, 0, 0, 2, 0, 0, 0};
    f.write(reinterpret_cast<const char*>(head), 8);
    for (uint16_t p : kPicture) {
        const char b[2] = {static_cast<char>(p & 0xFF), static_cast<char>(p >> 8)};
        f.write(b, 2);
    }
    return path;
}

} // namespace

class ScreenModes : public ::testing::TestWithParam<const char*> { };

TEST_P(ScreenModes, PictureReadsBackFromTheScreen)
{
    XServer x;
    ASSERT_TRUE(x.Ok());
    TempBase base;
    const std::string& dir = base.path;
    const std::string out = dir + "/out.txt";
    // The window mode reads no hardware file (a MicroTouch controller) and
    // SIM_INPUT in lower case; the full-screen one a file naming another
    // controller and SIM_INPUT=YES.
    const bool window = std::string(GetParam()) == "W";
    if (!window) {
        ASSERT_EQ(
            system(
                ("mkdir -p " + dir + "/var/config && echo 'touch: elo' > " + dir + "/var/config/hardware.cfg").c_str()),
            0);
    }
    Program host(x, {SCREEN_HOST, GetParam(), WritePicture(dir)},
        {"KORBA_ROOT=" + dir, std::string("SIM_INPUT=") + (window ? "yes" : "YES")}, out);
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(WaitForText(out, "ready", 30000)) << ReadText(out);
    EXPECT_NE(ReadText(out).find(window ? "touch 1 queue 5 sim 0" : "touch 0 queue 8 sim 1"), std::string::npos)
        << ReadText(out);
    EXPECT_NE(ReadText(out).find(std::string(GetParam()) == "W" ? "setting XWIN windowed" : "setting XWIN fullscreen"),
        std::string::npos);
    // Simulated input says so at start-up; any other spelling leaves it off.
    EXPECT_EQ(ReadText(out).find("WARNING: SIM_INPUT=YES") != std::string::npos, !window) << ReadText(out);

    // Find the window by its background: green everywhere the picture is not.
    // "ready" comes once the host has drawn, but the X driver passes the
    // window on to the server in its own time, so a shot can hold half the
    // picture: wait, to a deadline, for the whole of it.
    Screenshot shot;
    int ox = -1, oy = -1;
    const auto wholePicture = [&](const Screenshot& s) {
        for (int i = 0; i < 8; ++i) {
            const uint16_t want = kPicture[i] ? kPicture[i] : 0x07E0;
            if (s.Pixel565(ox + 100 + i % 4, oy + 100 + i / 4) != want) return false;
        }
        return s.Pixel565(ox + 639, oy + 479) == 0xF81F;
    };
    ASSERT_TRUE(WaitForScreen(x, shot, [&](const Screenshot& s) {
        return FindFirstPixel(s, 0x07E0, ox, oy) && s.Pixel565(ox + 101, oy + 100) == 0xF800;
    })) << "no window content found";
    WaitForScreen(x, shot, [&](const Screenshot& s) { return wholePicture(s); });
    for (int i = 0; i < 8; ++i) {
        const int px = ox + 100 + i % 4, py = oy + 100 + i / 4;
        const uint16_t want = kPicture[i] ? kPicture[i] : 0x07E0; // transparent shows the background
        EXPECT_EQ(shot.Pixel565(px, py), want) << "pixel " << i;
    }
    EXPECT_EQ(shot.Pixel565(ox + 639, oy + 479), 0xF81F);
    EXPECT_EQ(shot.Pixel565(ox + 599, oy + 479), 0x07E0);
    host.Stop();
}

INSTANTIATE_TEST_SUITE_P(WindowModes, ScreenModes, ::testing::Values("W", "X"));

TEST(ScreenModes, Dga2FailsCleanlyWithoutDrawing)
{
    XServer x;
    ASSERT_TRUE(x.Ok());
    TempBase base;
    const std::string& dir = base.path;
    const std::string out = dir + "/out.txt";
    Program host(x, {SCREEN_HOST, "F"}, {"KORBA_ROOT=" + dir}, out);
    ASSERT_TRUE(host.Started());
    EXPECT_EQ(host.Wait(60000), 3) << ReadText(out);
    const std::string text = ReadText(out);
    EXPECT_NE(text.find("setting Xwin fullscreen prior to XDGA2"), std::string::npos) << text;
    EXPECT_NE(text.find("set_gfx_mode(): "), std::string::npos) << text;
    EXPECT_NE(text.find("result 0"), std::string::npos) << text;
    EXPECT_NE(text.find("screen closed"), std::string::npos) << text;
    // Nothing white was drawn anywhere.
    Screenshot shot;
    ASSERT_TRUE(shot.Take(x));
    int white = 0;
    for (int y = 0; y < shot.Height(); ++y)
        for (int xx = 0; xx < shot.Width(); ++xx) white += shot.Pixel565(xx, y) == 0xFFFF;
    EXPECT_EQ(white, 0);
}

// A pointer resting on one screen while the next is drawn, then moved away:
// neither the pointer nor a piece of the earlier screen may be left in the
// picture (the window modes read the touch from it, so it shows there).
TEST(ScreenModes, PointerLeavesNoPieceOfAnEarlierScreen)
{
    XServer x;
    ASSERT_TRUE(x.Ok());
    TempBase base;
    const std::string out = base.path + "/out.txt";
    Program host(x, {SCREEN_HOST, "W", "--pointer"}, {"KORBA_ROOT=" + base.path}, out);
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(WaitForText(out, "first", 30000)) << ReadText(out);
    constexpr uint16_t kBlue = 0x001F, kGreen = 0x07E0;
    Screenshot shot;
    int ox = -1, oy = -1;
    ASSERT_TRUE(WaitForScreen(x, shot, [&](const Screenshot& s) {
        return FindFirstPixel(s, kBlue, ox, oy) && s.Pixel565(ox + 639, oy + 479) == kBlue;
    })) << "no window content found";
    const auto nonGreen = [&](const Screenshot& s) {
        int n = 0;
        for (int y = 0; y < 480; ++y)
            for (int xx = 0; xx < 640; ++xx) n += s.Pixel565(ox + xx, oy + y) != kGreen;
        return n;
    };

    ASSERT_TRUE(MovePointer(x, ox + 320, oy + 240));
    // Time for a pointer drawn into the picture to show at its new place;
    // an X pointer never shows, so this wait may run out.
    WaitForScreen(
        x, shot, [&](const Screenshot& s) { return s.Pixel565(ox + 321, oy + 242) != kBlue; }, 2000);
    ASSERT_TRUE(host.Signal(SIGUSR1));
    ASSERT_TRUE(WaitForText(out, "second", 10000)) << ReadText(out);
    ASSERT_TRUE(MovePointer(x, ox + 100, oy + 100));
    EXPECT_TRUE(WaitForScreen(
        x, shot, [&](const Screenshot& s) { return nonGreen(s) == 0; }, 5000))
        << nonGreen(shot) << " pixels of the window are not the new screen's";
    host.Stop();
}
