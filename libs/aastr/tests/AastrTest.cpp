/*
 * Draws tiny 16-bit memory bitmaps through the two stretch functions and compares every
 * destination pixel with a list written out in row order. The fixture starts Allegro once without
 * a display, and its helpers build bitmaps from colour lists, read them back and destroy them
 * after each test. Destinations start in a marker colour, so a pixel written outside the expected
 * area shows up as well as a wrong one. The cases cover placement, averaging, clipping,
 * transparency and arguments that must draw nothing.
 */
#include <gtest/gtest.h>

#include <allegro.h>

#include <vector>

#include "aastr.h"

namespace {

// Grey is what an equal mix of white and black becomes: 127.5 rounds to 128, which is 16, 32, 16
// in 5-6-5 bits. Fill marks pixels that must stay untouched.
constexpr int Wh = 0xFFFF, Grey = 0x8410, Fill = 0x1234;

class AastrTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        set_color_depth(16);
    }

    // Owns each bitmap Make returns, so tests need not destroy any, even when a check fails early.
    std::vector<BITMAP*> made_;
    void TearDown() override
    {
        for (BITMAP* b : made_) destroy_bitmap(b);
    }

    // A list with one colour fills the whole bitmap; otherwise it must hold w * h colours, row by
    // row.
    BITMAP* Make(int w, int h, std::vector<int> px)
    {
        BITMAP* b = create_bitmap_ex(16, w, h);
        made_.push_back(b);
        for (int i = 0; i < w * h; i++) putpixel(b, i % w, i / w, px.size() == 1 ? px[0] : px[size_t(i)]);
        return b;
    }

    static std::vector<int> Pixels(BITMAP* b)
    {
        std::vector<int> v;
        for (int y = 0; y < b->h; y++)
            for (int x = 0; x < b->w; x++) v.push_back(getpixel(b, x, y));
        return v;
    }
};

TEST_F(AastrTest, StretchBlitFillsExactlyTheRectangle)
{
    struct Case {
        const char* name;
        int sw, sh;
        std::vector<int> src;
        int sx, sy, cw, ch; // source area
        int dx, dy, dw, dh;
        std::vector<int> expected; // 4 x 3 destination
    };
    // In the halving case each destination pixel covers one white and one black source pixel. In
    // the last case the 2 x 2 picture is placed at 3,-1, so its top row and right column fall
    // outside and only source pixel 3 lands, at 3,0.
    std::vector<Case> cases = {
        {"identity", 2, 2, {1, 2, 3, 4}, 0, 0, 2, 2, 1, 1, 2, 2,
            {Fill, Fill, Fill, Fill, Fill, 1, 2, Fill, Fill, 3, 4, Fill}},
        {"halve_averages", 4, 1, {Wh, 0, Wh, 0}, 0, 0, 4, 1, 0, 0, 2, 1,
            {Grey, Grey, Fill, Fill, Fill, Fill, Fill, Fill, Fill, Fill, Fill, Fill}},
        {"enlarge_flat_colour", 1, 1, {0xF800}, 0, 0, 1, 1, 1, 0, 3, 2,
            {Fill, 0xF800, 0xF800, 0xF800, Fill, 0xF800, 0xF800, 0xF800, Fill, Fill, Fill, Fill}},
        {"source_area", 4, 1, {5, 6, 7, 8}, 2, 0, 2, 1, 0, 2, 2, 1,
            {Fill, Fill, Fill, Fill, Fill, Fill, Fill, Fill, 7, 8, Fill, Fill}},
        {"partly_off_the_destination", 2, 2, {1, 2, 3, 4}, 0, 0, 2, 2, 3, -1, 2, 2,
            {Fill, Fill, Fill, 3, Fill, Fill, Fill, Fill, Fill, Fill, Fill, Fill}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BITMAP* src = Make(c.sw, c.sh, c.src);
        BITMAP* dst = Make(4, 3, {Fill});
        aa_stretch_blit(src, dst, c.sx, c.sy, c.cw, c.ch, c.dx, c.dy, c.dw, c.dh);
        EXPECT_EQ(Pixels(dst), c.expected);
    }
}

TEST_F(AastrTest, DestinationClipIsRespected)
{
    BITMAP* src = Make(1, 1, {0x07E0});
    BITMAP* dst = Make(4, 2, {Fill});
    // The corners are inclusive, so the clip is the single pixel 2,1. In a row of four that is
    // index 1 * 4 + 2 = 6, the only entry expected to change.
    set_clip_rect(dst, 2, 1, 2, 1);
    aa_stretch_blit(src, dst, 0, 0, 1, 1, 0, 0, 4, 2);
    EXPECT_EQ(Pixels(dst), (std::vector<int>{Fill, Fill, Fill, Fill, Fill, Fill, 0x07E0, Fill}));
}

TEST_F(AastrTest, SpriteSkipsColourZeroAndBlendsEdges)
{
    BITMAP* src = Make(2, 1, {0, Wh});
    BITMAP* same = Make(2, 1, {Fill});
    // At equal size each footprint is one pixel: the transparent one leaves Fill, the white one
    // replaces it.
    aa_stretch_sprite(same, src, 0, 0, 2, 1);
    EXPECT_EQ(Pixels(same), (std::vector<int>{Fill, Wh}));

    // Half the footprint is transparent: half white over black.
    BITMAP* half = Make(1, 1, {0});
    aa_stretch_sprite(half, src, 0, 0, 1, 1);
    EXPECT_EQ(Pixels(half), (std::vector<int>{Grey}));

    BITMAP* clear = Make(2, 2, {0});
    BITMAP* none = Make(2, 2, {Fill});
    aa_stretch_sprite(none, clear, 0, 0, 2, 2);
    EXPECT_EQ(Pixels(none), (std::vector<int>(4, Fill)));
}

TEST_F(AastrTest, ModeAndDegenerateArguments)
{
    aa_set_mode(2);
    EXPECT_EQ(aa_get_mode(), 2);
    BITMAP* src = Make(2, 2, {7});
    BITMAP* dst = Make(2, 2, {Fill});
    // Each call has one thing wrong: zero source width, negative height, a null source in both
    // functions, then one bitmap as source and destination.
    aa_stretch_blit(src, dst, 0, 0, 0, 2, 0, 0, 2, 2);
    aa_stretch_blit(src, dst, 0, 0, 2, 2, 0, 0, 2, -1);
    aa_stretch_blit(nullptr, dst, 0, 0, 2, 2, 0, 0, 2, 2);
    aa_stretch_sprite(dst, nullptr, 0, 0, 2, 2);
    aa_stretch_blit(dst, dst, 0, 0, 2, 2, 0, 0, 1, 1);
    EXPECT_EQ(Pixels(dst), (std::vector<int>(4, Fill)));
}

} // namespace
