#include <allegro.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "CoreGlobals.h"
#include "Graphics.h"
#include "MouseManager.h"
#include "NVRAMImage.h"
#include "SystemClass.h"
#include "SystemScreens.h"
#include "TestFiles.h"
#include "TouchInput.h"
#include "WaitFor.h"
#include "VideoClass.h"
#include "audiokit.h"
#include "kglob.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::ReadText;

// A touch of the given point once the dialog has put up its zone `zone`
// (the dialog flushes what came before), lifted once the dialog has read the
// press. `beforeTouch` runs while the dialog waits for that touch.
std::thread TouchWhenShown(const char* zone, int x, int y, std::function<void()> beforeTouch = nullptr)
{
    return std::thread([=] {
        EXPECT_TRUE(testsupport::WaitFor([&] { return KGlob.Mouse.GetZoneNumber(zone) != -1; }, 10000)) << zone;
        if (beforeTouch) beforeTouch();
        __atomic_store_n(&KGlob.Mouse.LastButtons, 0, __ATOMIC_RELAXED);
        MouseEventType press{x, y, 1, 0};
        InsertQue(&press);
        EXPECT_TRUE(testsupport::WaitFor(
            [&] { return (__atomic_load_n(&KGlob.Mouse.LastButtons, __ATOMIC_RELAXED) & 1) != 0; }, 10000))
            << "the dialog never read the press on " << zone;
        MouseEventType release{x, y, 0, 0};
        InsertQue(&release);
    });
}

// The dialogs' clock for the timed cases: it moves only when they wait, so
// ten seconds of countdown take moments. `atDelay` runs after each move.
uint32_t vclock = 0;
std::function<void()> atDelay;

// Puts the virtual clock in as the modal screens' clock for as long as it
// lives.
struct VirtualClock {
    VirtualClock()
    {
        vclock = 100000;
        SetModalScreenClock([] { return vclock; },
            [](uint32_t ms) {
                vclock += ms ? ms : 1;
                if (atDelay) atDelay();
            });
    }
    ~VirtualClock()
    {
        SetModalScreenClock(nullptr, nullptr);
        atDelay = nullptr;
    }
};

class Screens : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        install_allegro(SYSTEM_NONE, &errno, nullptr);
        set_color_depth(16);
        canvas = create_bitmap_ex(16, 640, 480);
        VideoClass::SetScreenOverride(canvas);
    }
    static void TearDownTestSuite()
    {
        VideoClass::SetScreenOverride(nullptr);
        destroy_bitmap(canvas);
    }
    void SetUp() override
    {
        char tmpl[] = "/tmp/korba-screens-XXXXXX";
        dir = mkdtemp(tmpl);
        setenv("KORBA_ROOT", dir.c_str(), 1);
        audio = dir + "/audio.log";
        setenv("KORBA_AUDIO_LOG", audio.c_str(), 1);
        ASSERT_EQ(system(("mkdir -p '" + dir + "/var/config'").c_str()), 0);
        InitWaveStruc();
        AddPreWave("menunot", 0x4002);
        glob_video_mode = GFX_XDGA2;
        testsupport::ResetCoreGlobals();
        KGlob.KeyboardEnabled = 1;
        KGlob.Mouse.RemoveAll(0);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) putpixel(canvas, x, y, makecol16(x & 255, y & 255, 128));
        NVRAMData.ContinueCost = 2;
    }
    void TearDown() override { ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0); }

    bool ScreenRestored()
    {
        for (int y = 0; y < 480; y += 7)
            for (int x = 0; x < 640; x += 7)
                if (getpixel(canvas, x, y) != makecol16(x & 255, y & 255, 128)) return false;
        return true;
    }

    static BITMAP* canvas;
    std::string dir, audio;
    SystemClass& S() { return KGlob.System; }
};

BITMAP* Screens::canvas = nullptr;

} // namespace

// Grey: s = b + g + r + 16; red = blue = s / 8, green = s / 4.
TEST(GreyPixels, FollowTheChannelSum)
{
    struct Case {
        uint16_t in, out;
    };
    for (const Case c : {Case{0x0000, (2 << 11) | (4 << 5) | 2}, Case{0xFFFF, (17 << 11) | (35 << 5) | 17},
             Case{0xF800, (5 << 11) | (11 << 5) | 5}, Case{0x07E0, (9 << 11) | (19 << 5) | 9}}) {
        EXPECT_EQ(GreyPixel(c.in), c.out) << std::hex << c.in;
    }
}

TEST(ContinuePrice, TextAndItsTwoLines)
{
    EXPECT_EQ(ContinuePriceText(1, false), "1 CREDIT TO CONTINUE");
    EXPECT_EQ(ContinuePriceText(6, false), "6 CREDITS TO CONTINUE");
    EXPECT_EQ(ContinuePriceText(6, true), "FREE CONTINUE");
    struct Case {
        const char* text;
        const char* first;
        const char* second;
    };
    for (const Case c : {Case{"6 CREDITS TO CONTINUE", "6 CREDITS", "TO CONTINUE"},
             Case{"FREE CONTINUE", "FREE", "CONTINUE"}, Case{"AB CD", "AB", "CD"}, Case{"A BC D", "A BC", "D"},
             Case{"A B C", "A", "B C"}, Case{"NOBLANK", "NOBLANK", ""}, Case{"", "", ""}}) {
        std::string a, b;
        SplitAtMiddleBlank(c.text, a, b);
        EXPECT_EQ(a, c.first) << c.text;
        EXPECT_EQ(b, c.second) << c.text;
    }
}

// The exit dialog's picture file may be anything: a TGA whose header claims
// a huge picture (Allegro's own loader asked for 2^64 bytes on it) draws
// nothing; a good one still draws, its see-through pixels left out.
TEST_F(Screens, ExitPictureOfAnyBytesDrawsOnlyWhatDecodes)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool draws;
    };
    // 2 x 1, 32-bit, top-down: one opaque red pixel, one see-through.
    std::string good("\0\0\2\0\0\0\0\0\0\0\0\0\2\0\1\0\x20\x28", 18);
    good += std::string("\0\0\xff\xff", 4) + std::string("\0\xff\0\0", 4);
    const std::string huge(
        "\0\0\2\0\0\3\0\0\0\0\0\0\xf4\xff\xfc\xff\x20\x08\x1e\xc8\x46\xc8\x0a\x7f\x1e\xc8\x0a\x7f\x1e", 29);
    for (const Case& c : {Case{"huge.tga", huge, false}, Case{"good.tga", good, true}, Case{"good.bmp", good, false}}) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        ASSERT_TRUE(testsupport::WriteText(path, c.bytes));
        BITMAP* onto = create_bitmap_ex(16, 8, 8);
        clear_to_color(onto, 0x1234);
        DrawPicture32(onto, path.c_str(), 2, 3);
        EXPECT_EQ(getpixel(onto, 2, 3), c.draws ? makecol16(255, 0, 0) : 0x1234);
        EXPECT_EQ(getpixel(onto, 3, 3), 0x1234) << "a see-through pixel was drawn";
        destroy_bitmap(onto);
    }
}

TEST_F(Screens, ExitYesQuitsTheGameAndRestoresEverything)
{
    PlrScore[0] = PlrScore[3] = 999;
    KGlob.Mouse.AddZone("GAME", 0, 0, 640, 480);
    const int before = getpixel(canvas, 5, 5);
    int during = -1;
    std::thread finger = TouchWhenShown("EXIT-YES", 100 + 70, 100 + 150, [&] { during = getpixel(canvas, 5, 5); });
    EXPECT_TRUE(S().ConfirmExit(100, 100));
    finger.join();
    EXPECT_EQ(during, GreyPixel(static_cast<uint16_t>(before))); // the game shows grey behind the dialog
    EXPECT_EQ(KGlob.GameQuit, 1);
    EXPECT_EQ(PlrScore[0], 0u);
    EXPECT_EQ(PlrScore[3], 0u);
    EXPECT_TRUE(ScreenRestored());
    EXPECT_EQ(KGlob.Mouse.GetZoneNumber("EXIT-YES"), -1);
    EXPECT_EQ(KGlob.Mouse.GetZoneNumber("EXIT-NO"), -1);
    EXPECT_EQ(KGlob.Mouse.GetZoneNumber("GAME"), 0);
    EXPECT_STREQ(KGlob.Mouse.Result, "LEFT MOUSE");
}

TEST_F(Screens, ExitNoAnswersNoWithItsSound)
{
    std::thread finger = TouchWhenShown("EXIT-NO", 100 + 180, 100 + 140);
    EXPECT_FALSE(S().ConfirmExit(100, 100));
    finger.join();
    EXPECT_EQ(KGlob.GameQuit, 0);
    EXPECT_NE(ReadText(audio).find("PlayPreWave menunot 0x0440"), std::string::npos);
    EXPECT_TRUE(ScreenRestored());
}

TEST_F(Screens, ExitWithoutInputAnswersNoAfterTenSeconds)
{
    VirtualClock clock;
    const uint32_t start = vclock;
    EXPECT_FALSE(S().ConfirmExit(100, 100));
    // Ten seconds of asking, then the pause after the answer.
    EXPECT_GE(vclock - start, 10000u);
    EXPECT_LE(vclock - start, 10000u + 10 + 100);
    EXPECT_EQ(KGlob.GameQuit, 0);
    EXPECT_TRUE(ScreenRestored());
}

TEST_F(Screens, ContinueChargesPriceTimesPlayersOnlyWhenCovered)
{
    NVRAMData.Credits = 5; // 2 x 3 = 6 are needed
    std::thread finger = TouchWhenShown("CONTINUE", 10, 10);
    // The coin comes once the first touch has been answered.
    std::thread coin([&] {
        EXPECT_TRUE(testsupport::WaitForText(audio, "PlayPreWave menunot 0x0040", 10000));
        NVRAMData.Credits = 6;
    });
    const auto start = Clock::now();
    EXPECT_TRUE(S().Continue(0, 100 - 90, nullptr, 3));
    finger.join();
    coin.join();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(NVRAMData.Credits, 0);
    EXPECT_NE(ReadText(audio).find("PlayPreWave menunot 0x0040"), std::string::npos); // the first touch
    EXPECT_NE(ReadText(audio).find("PlayWave continue"), std::string::npos);
    EXPECT_TRUE(ScreenRestored());
    EXPECT_EQ(KGlob.Mouse.GetZoneNumber("CONTINUE"), -1);
}

TEST_F(Screens, FreeContinueAndQuitAndNoOffer)
{
    NVRAMData.Options[OptFreePlay] = 1;
    NVRAMData.Credits = 3;
    std::thread finger = TouchWhenShown("CONTINUE", 50, 50);
    EXPECT_TRUE(S().Continue(0, 0, nullptr, 2));
    finger.join();
    EXPECT_EQ(NVRAMData.Credits, 3);

    NVRAMData.Options[OptFreePlay] = 0;
    std::thread quit = TouchWhenShown("QUIT", 220, 30);
    EXPECT_FALSE(S().Continue(0, 0, nullptr, 1));
    quit.join();

    NVRAMData.ContinueCost = 0;
    const auto start = Clock::now();
    EXPECT_FALSE(S().Continue(0, 0, nullptr, 1));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));

    NVRAMData.ContinueCost = 9;
    ContinueCostFor(1);
    EXPECT_EQ(NVRAMData.ContinueCost, 8);
}

TEST_F(Screens, ContinueAsksThePollFirstAndChargesNothing)
{
    NVRAMData.Credits = 10;
    EXPECT_TRUE(S().Continue(
        0, 0, [] { return static_cast<unsigned char>(1); }, 1));
    EXPECT_EQ(NVRAMData.Credits, 10);
}

TEST_F(Screens, ACoinRestartsTheCountdown)
{
    NVRAMData.ContinueCost = 4;
    VirtualClock clock;
    const uint32_t start = vclock;
    uint32_t coinAt = 0;
    // Four seconds into the countdown, a coin that is not enough: the
    // countdown starts again.
    atDelay = [&] {
        if (coinAt == 0 && vclock - start >= 4000) {
            coinAt = vclock;
            NVRAMData.Credits = 1;
        }
    };
    EXPECT_FALSE(S().Continue(0, 0, nullptr, 1));
    const uint32_t end = vclock;
    ASSERT_NE(coinAt, 0u) << "the countdown ended before the coin";
    // Ten full seconds after the coin; without the restart it would end six
    // seconds after it.
    EXPECT_GE(end - coinAt, 10000u);
    EXPECT_LE(end - coinAt, 10000u + 10);
    EXPECT_GE(end - start, 14000u);
    EXPECT_EQ(NVRAMData.Credits, 1);
    EXPECT_TRUE(ScreenRestored());
}
