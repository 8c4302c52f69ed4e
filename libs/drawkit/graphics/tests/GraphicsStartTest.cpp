/*
 * Tests how graphics start up and how timed screen grabs behave. The first two tests feed option
 * strings and hardware file texts to the functions that choose the video mode and the touch
 * driver. The others share a fixture that moves into a fresh folder and zeroes two globals; they
 * trigger grabs through CheckGrab (1 on, 0 off, -1 poll), DoScreenGrab or ShowVB and look at the
 * PCX files that appear. GEnable, GTime and the working folder belong to the whole process, so
 * these tests rely on that set-up.
 */
#include <allegro.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "Graphics.h"
#include "GraphicsTestEnv.h"
#include "ImageFiles.h"
#include "MachineRoot.h"
#include "VideoClass.h"
#include "WaitFor.h"
#include "hostkit.h"
#include "kglob.h"

using graphics_test::TempDir;

TEST(GraphicsStart, ModeChoiceFromTheOptionString)
{
    struct Case {
        const char* options;
        int mode;
    };
    // F wins over a later W, and W wins over X in either order, so "xW" gives the window mode.
    // Other letters are skipped, as in "abcf"; with no known letter, or null, the result is 0.
    for (const Case& c : {Case{"FW", GFX_XDGA2}, Case{"wx", GFX_XWINDOWS}, Case{"", 0},
             Case{"X", GFX_XWINDOWS_FULLSCREEN}, Case{"abcf", GFX_XDGA2}, Case{"xW", GFX_XWINDOWS}, Case{nullptr, 0}})
        EXPECT_EQ(ChooseVideoMode(c.options), c.mode) << (c.options ? c.options : "(null)");
}

TEST(GraphicsStart, HardwareFileChoosesTheTouchDriver)
{
    const std::string cfg = MachinePath("/var/config/hardware.cfg");
    ASSERT_TRUE(MakeFolders(MachinePath("/var/config")));
    unlink(cfg.c_str());
    EXPECT_EQ(Get_Touch_Screen_Type(), 1); // no file: a MicroTouch controller
    struct Case {
        std::string text;
        int type;
    };
    // The match is case-sensitive, and an existing file without the name gives 0, unlike a missing
    // file. After 193 spaces the name fills bytes 193 to 202, across the 200-byte boundary. In the
    // last case "micro" ends at byte 199 and a newline follows, so the halves must not be joined.
    for (const Case& c : {Case{"board: usb\ntouch: microtouch\n", 1}, Case{"touch: elo\nboard: usb\n", 0},
             Case{"touch: MicroTouch\n", 0}, Case{"", 0},
             // The name falling across the reader's 200-byte chunks, and far past them.
             Case{std::string(195, '#') + "\ntouch: microtouch\n", 1}, Case{std::string(193, ' ') + "microtouch\n", 1},
             Case{std::string(5000, 'x') + "microtouch", 1}, Case{std::string(195, '#') + "micro\ntouch", 0}}) {
        ASSERT_TRUE(testsupport::WriteText(cfg, c.text));
        EXPECT_EQ(Get_Touch_Screen_Type(), c.type) << c.text;
    }
    unlink(cfg.c_str());
}

namespace {

class GrabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = TempDir();
        // Grabs are written under relative names, so the working folder decides where Count finds
        // them.
        ASSERT_EQ(chdir(dir.c_str()), 0);
        GEnable = 0;
        GTime = 0;
    }
    void TearDown() override
    {
        GEnable = 0;
        GTime = 0;
    }
    int Count()
    {
        int n = 0;
        for (int i = 0; i < 100; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "grab%04d.pcx", i);
            if (access(name, F_OK) == 0) ++n;
        }
        return n;
    }
    std::string dir;
};

} // namespace

TEST_F(GrabTest, PollWhileOffDoesNothing)
{
    CheckGrab(-1);
    EXPECT_EQ(GTime, 0u);
    EXPECT_EQ(Count(), 0);
}

TEST_F(GrabTest, AGrabMovesTheDueTimeOn)
{
    const uint32_t start = SystemTimer();
    CheckGrab(1);
    EXPECT_EQ(Count(), 1);
    // The unsigned difference is read as signed, which keeps the comparison right when the timer
    // wraps past zero.
    EXPECT_GE(static_cast<int32_t>(GTime - start), 33);
    // An update right after is not due yet; on a loaded machine the grab
    // itself may have used up the interval, and then there is nothing to ask.
    if (static_cast<int32_t>(GTime - SystemTimer()) > 10) {
        CheckGrab(-1);
        EXPECT_EQ(Count(), 1);
    }
    // Once due, an update grabs; switched off, an update when the next grab
    // would be due grabs nothing.
    const auto due = [] { return static_cast<int32_t>(SystemTimer() - GTime) > 0; };
    ASSERT_TRUE(testsupport::WaitFor(due, 5000));
    CheckGrab(-1);
    EXPECT_EQ(Count(), 2);
    CheckGrab(0);
    ASSERT_TRUE(testsupport::WaitFor(due, 5000));
    CheckGrab(-1);
    EXPECT_EQ(Count(), 2);
}

TEST_F(GrabTest, LateSwitchOnGivesOneGrabNotAFlood)
{
    // About 151 intervals of 33 have been missed. If the due time only moved on by one interval
    // per grab, each of the ten polls below would take another.
    GTime = SystemTimer() - 5000; // the last grab was long ago
    CheckGrab(1);
    for (int i = 0; i < 10; ++i) CheckGrab(-1);
    EXPECT_EQ(Count(), 1);
}

TEST_F(GrabTest, NamesSkipExistingFilesAndTheGrabReadsBack)
{
    ASSERT_TRUE(testsupport::WriteBytes("grab0000.pcx", {1}));
    ASSERT_TRUE(testsupport::WriteBytes("grab0001.pcx", {2}));
    BITMAP* s = graphics_test::Screen();
    clear_to_color(s, 0);
    putpixel(s, 3, 4, 0xF800);
    // The last pixel of the last row shows up a grab that is one column or row short.
    putpixel(s, 639, 479, 0x07FF);
    DoScreenGrab();
    EXPECT_EQ(testsupport::ReadBytes("grab0000.pcx"), std::vector<uint8_t>{1});
    std::vector<uint8_t> bytes = testsupport::ReadBytes("grab0002.pcx");
    BITMAP* back = DecodePCX(bytes.data(), bytes.size());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->w, 640);
    EXPECT_EQ(back->h, 480);
    EXPECT_EQ(getpixel(back, 3, 4), 0xF800);
    EXPECT_EQ(getpixel(back, 639, 479), 0x07FF);
    EXPECT_EQ(getpixel(back, 0, 0), 0);
    destroy_bitmap(back);
    // ImageMagick reads our grab as the same picture.
    EXPECT_EQ(graphics_test::Shell("convert grab0002.pcx -crop 1x1+3+4 txt:- | grep -q '(255,0,0'"), 0);
}

TEST_F(GrabTest, ShowingWithTheScreenCurrentStillPollsTheGrab)
{
    KGlob.Video.CloseVB();
    GEnable = 1;
    // One tick in the past makes the grab due at the first poll, which here comes from inside
    // ShowVB.
    GTime = SystemTimer() - 1;
    KGlob.Video.ShowVB(-1, 0, 0);
    EXPECT_EQ(Count(), 1);
}
