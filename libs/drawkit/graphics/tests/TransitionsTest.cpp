// Cross-fade and zoom frames checked at chosen pixels against values worked
// out by hand from the translucency rule: each 8-bit channel becomes
// (src x a + dst x (255 - a)) / 255 with a = 255 - Fade, stored as 5-6-5.
#include <allegro.h>
#include <gtest/gtest.h>

#include "Bitmap.h"
#include "GraphicsTestEnv.h"
#include "Transitions.h"
#include "VideoClass.h"
#include "kglob.h"

namespace {

constexpr uint16_t kRed = 0xF800, kBlue = 0x001F, kGreen = 0x07E0;

class Transitions : public ::testing::Test {
protected:
    void SetUp() override
    {
        v.ClearAll();
        v.ScrapVB = v.CreateVB(640, 480);
        v.CloseVB();
        clear_to_color(graphics_test::Screen(), 0);
        set_clip_rect(graphics_test::Screen(), 0, 0, 639, 479);
    }
    void TearDown() override
    {
        for (Bitmap* b : made) delete b;
        v.ClearAll();
        v.CloseVB();
    }
    Bitmap* Solid(int w, int h, uint16_t colour, unsigned char trans = 1)
    {
        Bitmap* b = new Bitmap(w, h, trans, &v, 16);
        clear_to_color(b->AllegBmp, colour);
        made.push_back(b);
        return b;
    }
    static uint16_t Px(int x, int y) { return static_cast<uint16_t>(getpixel(graphics_test::Screen(), x, y)); }
    static uint16_t VBPx(int n, int x, int y) { return static_cast<uint16_t>(getpixel(KGlob.Video.VBBitmap[n], x, y)); }
    VideoClass& v = KGlob.Video;
    std::vector<Bitmap*> made;
};

TEST_F(Transitions, CrossfadeTablesOfFourSteps)
{
    crossfade_class fade(Solid(8, 8, kRed), Solid(8, 8, kBlue), 4, 10, 10);
    const uint8_t first[] = {255, 191, 127, 63, 0}, second[] = {0, 63, 127, 191, 255};
    for (int i = 0; i <= 4; ++i) {
        EXPECT_EQ(fade.firstFade[i], first[i]) << i;
        EXPECT_EQ(fade.secondFade[i], second[i]) << i;
    }
}

TEST_F(Transitions, CrossfadeStepsBlendAsWorkedOutByHand)
{
    struct Case {
        uint8_t reverse;
        int step;
        uint16_t pixel;
    } cases[] = {
        // Second opaque, first at a = 0: the second stays.
        {0, 0, kBlue},
        // Blue at a = 192 over black: 248 x 192 / 255 = 186 -> 23; red at a = 64
        // over that: r 248 x 64 / 255 = 62 -> 7, b 184 x 191 / 255 = 137 -> 17.
        {0, 1, (7 << 11) | 17},
        {0, 4, kRed},
        // Reversed, step 0 uses the fades of step 3: blue at a = 64 -> 62 -> 7;
        // red at a = 192 -> 186 -> 23, b 56 x 63 / 255 = 13 -> 1.
        {1, 0, (23 << 11) | 1},
        {1, 4, kBlue},
    };
    for (const Case& c : cases) {
        clear_to_color(graphics_test::Screen(), 0);
        Bitmap* red = Solid(8, 8, kRed);
        Bitmap* blue = Solid(8, 8, kBlue);
        red->Fade = 9;
        crossfade_class fade(red, blue, 4, 20, 30);
        fade.reverse = c.reverse;
        EXPECT_EQ(fade.show(c.step, 0, 0), 1);
        EXPECT_EQ(Px(23, 33), c.pixel) << "reverse " << int(c.reverse) << " step " << c.step;
        EXPECT_EQ(Px(19, 33), 0) << "nothing outside the pictures";
        if (c.step < 4) {
            EXPECT_EQ(red->Fade, 9) << "each picture gets its own fade back";
        }
    }
}

TEST_F(Transitions, CrossfadeRefusesWhatItCannotShow)
{
    crossfade_class mismatched(Solid(8, 8, kRed), Solid(8, 9, kBlue), 4, 10, 10);
    EXPECT_EQ(mismatched.show(2, 0, 0), 0);
    crossfade_class none(Solid(8, 8, kRed), Solid(8, 8, kBlue), 0, 10, 10);
    EXPECT_EQ(none.show(0, 0, 0), 0);
    crossfade_class fade(Solid(8, 8, kRed), Solid(8, 8, kBlue), 4, 10, 10);
    EXPECT_EQ(fade.show(5, 0, 0), 0);
    EXPECT_EQ(fade.show(-1, 0, 0), 0);
    EXPECT_EQ(Px(12, 12), 0);
}

TEST_F(Transitions, ZoomFramesGrowFromATenthToTheWholePicture)
{
    Zoom_Class zoom(Solid(100, 50, kRed, 0), 320, 240, 10, 255, -1, -1, -1, -1, -1, -1);
    ASSERT_EQ(zoom.Steps, 10);
    for (int k = 0; k < 10; ++k) {
        const int w = 10 + 9 * k, h = static_cast<int>(5 + 4.5 * k);
        EXPECT_EQ(zoom.Frames[k].w, w) << k;
        EXPECT_EQ(zoom.Frames[k].h, h) << k;
        EXPECT_EQ(zoom.Frames[k].x, 320 - w / 2) << k;
        EXPECT_EQ(zoom.Frames[k].y, 240 - h / 2) << k;
    }
    EXPECT_EQ(zoom.Frames[10].x, 270);
    EXPECT_EQ(zoom.Frames[10].y, 215);
    EXPECT_EQ(zoom.Frames[10].w, 100);
    EXPECT_EQ(zoom.Frames[10].h, 50);
    EXPECT_TRUE(zoom.Zoom(11, 0, 0));
    EXPECT_FALSE(zoom.Zoom(1, 0, 0));

    Zoom_Class capped(Solid(10, 10, kRed, 0), 0, 0, 100, 255, -1, -1, -1, -1, -1, -1);
    EXPECT_EQ(capped.Steps, 50);
}

// The sizes between are where the steps put them; the last frame is the
// end size itself, not a sum of steps that may fall short of it.
TEST_F(Transitions, ZoomEndsExactlyAtItsEndSize)
{
    const struct {
        int w, h, steps, startW, startH, endW, endH;
    } cases[] = {
        {30, 30, 10, -1, -1, -1, -1},
        {30, 90, 7, -1, -1, -1, -1},
        {97, 61, 49, -1, -1, -1, -1},
        {100, 50, 10, 3, 5, 30, 47},
        {100, 50, 3, 1, 1, 640, 480},
    };
    for (const auto& c : cases) {
        Zoom_Class zoom(Solid(c.w, c.h, kRed, 0), 320, 240, c.steps, 255, c.endW, c.endH, c.startW, c.startH, -1, -1);
        const int endW = c.endW == -1 ? c.w : c.endW, endH = c.endH == -1 ? c.h : c.endH;
        EXPECT_EQ(zoom.Frames[c.steps].w, endW) << c.w << "x" << c.h << " in " << c.steps;
        EXPECT_EQ(zoom.Frames[c.steps].h, endH) << c.w << "x" << c.h << " in " << c.steps;
        for (int k = 1; k <= c.steps; ++k) EXPECT_GE(zoom.Frames[k].w, zoom.Frames[k - 1].w) << k;
    }
}

TEST_F(Transitions, ZoomCentreTravelsToTheEndPosition)
{
    Zoom_Class zoom(Solid(100, 50, kRed, 0), 100, 100, 4, 255, 40, 20, 40, 20, 300, 200);
    // End centre 350, 225; halfway the centre is 225, 162 (162.5 truncated).
    EXPECT_EQ(zoom.Frames[2].x, 225 - 20);
    EXPECT_EQ(zoom.Frames[2].y, 162 - 10);
    EXPECT_EQ(zoom.Frames[4].x, 300);
    EXPECT_EQ(zoom.Frames[4].y, 200);
}

TEST_F(Transitions, ZoomDrawsIntoItsBufferAndShowsOnlyTheFrameRectangle)
{
    const int vb = v.ScrapVB;
    clear_to_color(v.VBBitmap[vb], kGreen);
    Zoom_Class zoom(Solid(100, 50, kRed, 0), 320, 240, 10, 255, -1, -1, -1, -1, -1, -1);
    ASSERT_TRUE(zoom.Zoom(1, 0, 0));
    // Frame 0 is 10 x 5 at 315, 238 in the buffer; the screen is untouched.
    EXPECT_EQ(VBPx(vb, 319, 240), kRed);
    EXPECT_EQ(VBPx(vb, 300, 240), kGreen);
    EXPECT_EQ(Px(319, 240), 0);
    zoom.Display();
    // The rectangle of frame 1 (19 x 9 at 311, 236) and nothing around it.
    EXPECT_EQ(Px(319, 240), kRed);
    EXPECT_EQ(Px(311, 236), kGreen);
    EXPECT_EQ(Px(329, 244), kGreen);
    EXPECT_EQ(Px(310, 240), 0);
    EXPECT_EQ(Px(330, 240), 0);
    EXPECT_EQ(Px(320, 235), 0);
    EXPECT_EQ(Px(320, 245), 0);
    v.CloseVB();
}

TEST_F(Transitions, ZoomWithoutItsBufferDrawsNothing)
{
    Zoom_Class zoom(Solid(100, 50, kRed, 0), 320, 240, 10, 7, -1, -1, -1, -1, -1, -1);
    EXPECT_FALSE(zoom.Zoom(1, 0, 0));
    EXPECT_EQ(Px(320, 240), 0);
    Zoom_Class empty(nullptr, 320, 240, 10, 255, -1, -1, -1, -1, -1, -1);
    EXPECT_FALSE(empty.Zoom(1, 0, 0));
    empty.Display();
}

} // namespace
