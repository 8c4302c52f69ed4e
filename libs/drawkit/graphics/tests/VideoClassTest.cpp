/*
 * Exercises the video object through its buffer slots, drawing, copying, fading, library table and
 * fixed-point maths, reading results back as raw 5-6-5 pixels from the test screen or a buffer.
 * Nearly all tests share the one object inside KGlob, so the fixture empties it before and after
 * each. Drawing goes to the current target: CreateVB and OpenVB make a buffer current, CloseVB
 * returns to the screen (handle -1), so the order of these calls decides where a pixel lands.
 */
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstring>

#include "Graphics.h"
#include "GraphicsTestEnv.h"
#include "VideoClass.h"
#include "kglob.h"

namespace {
// Drops the low bits of each 0..255 channel: 232, 0, 0 becomes 29 << 11 = 0xE800. Nothing is
// masked, so a larger value would spill into the next field.
int Surface565(int r, int g, int b)
{
    return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
}
} // namespace

namespace {

class VideoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        v.ClearAll();
        v.CloseVB();
        // Empty names let a test count on slot 0 being the first one handed out.
        for (int i = 0; i < LIB_FILE_ENTRIES; ++i) LibFileName[i][0] = 0;
        clear_to_color(graphics_test::Screen(), 0);
        // The clip rectangle belongs to the shared screen bitmap and outlives a test; its limits
        // are inclusive.
        set_clip_rect(graphics_test::Screen(), 0, 0, 639, 479);
    }
    void TearDown() override
    {
        v.ClearAll();
        v.CloseVB();
    }
    static uint16_t ScreenPx(int x, int y) { return static_cast<uint16_t>(getpixel(graphics_test::Screen(), x, y)); }
    VideoClass& v = KGlob.Video;
};

} // namespace

TEST_F(VideoTest, FirstInitMakesScrapAndWideBuffers)
{
    // A new object is needed because the two buffers are made only while FirstInit is still set.
    VideoClass fresh;
    fresh.Init(640, 480, 0, 0);
    EXPECT_EQ(fresh.ScrapVB, 0);
    EXPECT_EQ(fresh.WideVB, 1);
    EXPECT_EQ(fresh.GetVB(), 1);
    EXPECT_EQ(fresh.VBWidth[1], 1536);
    EXPECT_EQ(fresh.VBHeight[1], 200);
    EXPECT_EQ(fresh.FirstInit, 0);
    // A later Init frees them and makes none.
    fresh.Init(640, 480, 0, 0);
    EXPECT_EQ(fresh.VBInUse[0], 0);
    EXPECT_EQ(fresh.VBInUse[1], 0);
    fresh.CloseVB();
}

TEST_F(VideoTest, SlotsRunOutCleanlyAndFreeSlotsDoNotOpen)
{
    for (int i = 0; i < VideoClass::MAX_VB; ++i) ASSERT_EQ(v.CreateVB(4, 4), i);
    // A failed create leaves the current buffer as it was, here the last slot, 30.
    EXPECT_EQ(v.CreateVB(4, 4), -1);
    EXPECT_EQ(v.GetVB(), 30);
    v.DestroyVB(30);
    EXPECT_EQ(v.GetVB(), -1); // the destroyed buffer was current
    v.OpenVB(2);
    EXPECT_EQ(v.OpenVB(30), 2); // free slot: previous handle, nothing changes
    EXPECT_EQ(v.GetVB(), 2);
    // Slot 30 is free again, so this -1 comes from the zero width and not from a full table.
    EXPECT_EQ(v.CreateVB(0, 5), -1);
}

TEST_F(VideoTest, RectClipsNegativeOrigin)
{
    v.SetRGB(255, 255, 255);
    // Covers -10..9 on both axes: the part cut off must also come off the size, or the square
    // would reach 19.
    v.Rect(-10, -10, 20, 20);
    EXPECT_EQ(ScreenPx(0, 0), 0xFFFF);
    EXPECT_EQ(ScreenPx(9, 9), 0xFFFF);
    EXPECT_EQ(ScreenPx(10, 9), 0);
    EXPECT_EQ(ScreenPx(9, 10), 0);
    v.Rect(630, 470, 100000, 100000); // cut to the target
    EXPECT_EQ(ScreenPx(639, 479), 0xFFFF);
}

TEST_F(VideoTest, ClearVBLeavesTheRightTargetCurrent)
{
    short a = v.CreateVB(8, 8);
    short b = v.CreateVB(8, 8);
    v.SetColor(0x1234);
    v.Rect(0, 0, 8, 8);
    // -1 stands for the current buffer, which stays current.
    v.ClearVB(-1);
    EXPECT_EQ(v.GetVB(), b);
    EXPECT_EQ(v.GetPixel(3, 3), 0);
    // Clearing by handle ends with the screen current, so a caller must reopen its buffer before
    // drawing on.
    v.ClearVB(a);
    EXPECT_EQ(v.GetVB(), -1);
}

// Exact mode halves each channel: 31, 63, 31 becomes 15, 31, 15 = 0x7BEF. The other mode gives one
// more for 0xFFFF and keeps 0x0001 from turning into 0, the transparent colour.
TEST_F(VideoTest, DarkenVB)
{
    struct Case {
        uint16_t in;
        bool exact;
        uint16_t out;
    };
    short n = v.CreateVB(4, 1);
    for (const Case& c : {Case{0x0001, false, 0x0001}, Case{0xFFFF, false, 0x7BF0}, Case{0xFFFF, true, 0x7BEF},
             Case{0x0001, true, 0x0000}, Case{0x0000, false, 0x0000}}) {
        putpixel(v.VBBitmap[n], 1, 0, c.in);
        // The rectangle overhangs the 4 x 1 buffer on all sides and has to be clipped to it.
        v.DarkenVB(n, 1, -5, -5, 100, 100, c.exact);
        EXPECT_EQ(getpixel(v.VBBitmap[n], 1, 0), c.out) << std::hex << c.in << " exact " << c.exact;
    }
}

TEST_F(VideoTest, ShowVBCopiesToTheScreenAndTransSkipsOnlyColourZero)
{
    short n = v.CreateVB(640, 480);
    v.SetColor(static_cast<short>(0xF81F)); // Allegro's mask colour is an ordinary colour here
    v.Rect(0, 0, 2, 1);
    v.ShowVB(-1, 0, 0);
    EXPECT_EQ(ScreenPx(0, 0), 0xF81F);
    EXPECT_EQ(v.GetVB(), n);

    clear_to_color(graphics_test::Screen(), 0x07E0);
    v.ShowVBRegionTrans(0, 0, 4, 1, 10, 10);
    EXPECT_EQ(ScreenPx(10, 10), 0xF81F);
    EXPECT_EQ(ScreenPx(12, 10), 0x07E0); // colour 0 skipped
    v.CloseVB();
    v.ShowVBRegion(0, 0, 4, 1, 20, 20); // screen current: nothing
    EXPECT_EQ(ScreenPx(20, 20), 0x07E0);
}

TEST_F(VideoTest, CopyVBRegionTransNeedsABufferCurrent)
{
    short a = v.CreateVB(4, 4);
    short b = v.CreateVB(4, 4);
    clear_to_color(v.VBBitmap[b], 0x001F);
    // Creating b made it current, so a must be opened to serve as the source.
    v.OpenVB(a);
    v.SetColor(0x0800);
    v.Rect(0, 0, 1, 1);
    v.CopyVBRegionTrans(0, 0, 4, 4, 0, 0, b);
    EXPECT_EQ(getpixel(v.VBBitmap[b], 0, 0), 0x0800);
    EXPECT_EQ(getpixel(v.VBBitmap[b], 1, 0), 0x001F);
    v.CloseVB();
    putpixel(graphics_test::Screen(), 2, 2, 0x1111);
    // With the screen current nothing is copied: the 0x1111 just put there does not reach b.
    v.CopyVBRegionTrans(0, 0, 4, 4, 0, 0, b);
    EXPECT_EQ(getpixel(v.VBBitmap[b], 2, 2), 0x001F);
}

TEST_F(VideoTest, ColorizeRegionLeavesZeroChannels)
{
    putpixel(graphics_test::Screen(), 0, 0, 0xF800); // red only
    putpixel(graphics_test::Screen(), 1, 0, 0x8410);
    // Red 248 - 16 = 232, while the zero green and blue ignore their +40. In 0x8410 each channel
    // is 128, so all three move.
    v.ColorizeRegion(0, 0, 2, 1, -16, 40, 40);
    EXPECT_EQ(ScreenPx(0, 0), Surface565(232, 0, 0));
    EXPECT_EQ(ScreenPx(1, 0), Surface565(128 - 16, 128 + 40, 128 + 40));
}

TEST_F(VideoTest, FadeScreenAreaEndsBlack)
{
    clear_to_color(graphics_test::Screen(), 0xFFFF);
    // Returns only when the fade is complete; the area spans 5..14 on both axes.
    v.FadeScreenArea(5, 5, 10, 10);
    EXPECT_EQ(ScreenPx(5, 5), 0);
    EXPECT_EQ(ScreenPx(14, 14), 0);
    EXPECT_EQ(ScreenPx(15, 15), 0xFFFF);
}

TEST_F(VideoTest, LibraryTable)
{
    char name[] = "dir\\pics.dat";
    EXPECT_EQ(v.OpenLibrary(name), 0);
    EXPECT_STREQ(v.GetLibName(0), "dir/pics.dat");
    char longName[] = "a-library-name-of-20";
    // Refused for its 20 characters, since slots from 1 up are still free.
    EXPECT_EQ(v.OpenLibrary(longName), -1);
    for (int i = 1; i < LIB_FILE_ENTRIES; ++i) {
        char n[] = "x.dat";
        // The same name takes a new slot each time; duplicates are not merged.
        ASSERT_EQ(v.OpenLibrary(n), i);
    }
    char more[] = "y.dat";
    EXPECT_EQ(v.OpenLibrary(more), -1);
    v.CloseLibrary(7);
    EXPECT_EQ(v.OpenLibrary(more), 7);
}

// Callers hand over string literals; their read-only pages must stay as
// they are while the names are read with the other slash.
TEST_F(VideoTest, LibraryAndJpegNamesMayBeLiterals)
{
    char* literal = const_cast<char*>("lit\\pics.dat");
    EXPECT_EQ(v.OpenLibrary(literal), 0);
    EXPECT_STREQ(v.GetLibName(0), "lit/pics.dat");
    EXPECT_STREQ(literal, "lit\\pics.dat");
    // No such file exists; the call only has to return without writing to the literal.
    v.ShowJPEG(const_cast<char*>("no\\such\\picture.jpg"), 0, 0);
}

TEST_F(VideoTest, FixedPoint)
{
    // Values are 16.16: 3.0 x 0.5 = 1.5, which is 3 << 15.
    EXPECT_EQ(v.FixedMul(3 << 16, 1 << 15), 3 << 15);
    EXPECT_EQ(v.FixedDiv(1 << 16, 4 << 16), 1 << 14);
    // Division by zero and overflow both give the largest value instead of trapping or wrapping.
    EXPECT_EQ(v.FixedDiv(5, 0), 0x7FFFFFFF);
    EXPECT_EQ(v.FixedMul(0x7FFFFFFF, 0x7FFFFFFF), 0x7FFFFFFF);
}

TEST_F(VideoTest, NothingDrawsWithoutAScreen)
{
    VideoClass::SetScreenOverride(nullptr);
    ASSERT_EQ(screen, nullptr);
    v.Init(640, 480, 0, 0);
    v.CloseVB();
    v.SetColor(1);
    v.Rect(0, 0, 10, 10);
    v.ShowVB(-1, 0, 0);
    v.FadeScreenArea(0, 0, 10, 10);
    EXPECT_EQ(v.GetPixel(0, 0), 0);
    // The override is static and outlasts this test, so the screen must be put back for the
    // others.
    VideoClass::SetScreenOverride(graphics_test::Screen());
}

TEST_F(VideoTest, ShowPcxDrawsOnTheCurrentTargetAndStaticVBCopiesTheScreen)
{
    const std::string dir = graphics_test::TempDir();
    // Needs ImageMagick's convert on the path. Red 248 is 31 << 3, so it survives 5-6-5 exactly.
    ASSERT_EQ(graphics_test::Shell("convert -size 3x2 xc:'rgb(248,0,0)' '" + dir + "/p.pcx'"), 0);
    // ShowPCX takes the name without its .pcx ending, whereas ShowJPEG below gets the full file
    // name.
    std::string name = dir + "/p";
    v.ShowPCX(&name[0], 20, 30);
    EXPECT_EQ(ScreenPx(22, 31), 0xF800);
    EXPECT_EQ(ScreenPx(23, 31), 0);

    std::string jpg = dir + "/j.jpg";
    ASSERT_EQ(graphics_test::Shell("convert -size 4x4 xc:white '" + jpg + "'"), 0);
    short n = v.CreateVB(16, 16);
    v.ShowJPEG(&jpg[0], 50, 50); // always onto the screen
    EXPECT_EQ(ScreenPx(53, 53), 0xFFFF);
    EXPECT_EQ(getpixel(v.VBBitmap[n], 3, 3), 0);

    KGraphics::ScreenVB = v.CreateVB(640, 480);
    v.RefreshStaticVB();
    // This pixel is still the red corner that ShowPCX left on the screen.
    EXPECT_EQ(getpixel(v.VBBitmap[KGraphics::ScreenVB], 22, 31), 0xF800);
    // The handle is static, and TearDown frees the buffer it names.
    KGraphics::ScreenVB = -1;
}
