/*
 * Checks the pixel effects, the fade-to-colour table and the byte scaler against results worked
 * out by hand. The tests build tiny buffers, run an effect on them and compare exact values, so a
 * change in rounding or in a channel's lower or upper limit shows up. Zero pixels sit among the
 * inputs because the effects given one must leave it zero.
 */
#include <gtest/gtest.h>

#include "CDataTestUtil.h"

namespace {

using Px = std::vector<uint16_t>;

TEST(PixelEffects, SinglePixelArithmetic)
{
    struct Case {
        const char* name;
        Px in;
        Px other; // second operand where the effect takes one
        Px expected;
    };
    // In "darken", green 10 - 20 stops at 1 rather than 0, while a green that starts at 0 stays 0.
    // In "brighten", red 30 + 5 stops at 31 and a zero green stays 0. A zero second operand leaves
    // the pixel as it was.
    std::vector<Case> cases = {
        {"fade", {Rgb(10, 10, 10), Rgb(1, 3, 1), 0}, {}, {Rgb(8, 6, 8), Rgb(0, 0, 0), 0}},
        {"darken", {Rgb(10, 10, 10), Rgb(2, 0, 5), Rgb(9, 9, 9)}, {Rgb(3, 20, 0), Rgb(5, 5, 5), 0},
            {Rgb(7, 1, 10), Rgb(1, 0, 1), Rgb(9, 9, 9)}},
        {"brighten", {Rgb(30, 0, 5), 0}, {Rgb(5, 5, 5), Rgb(1, 1, 1)}, {Rgb(31, 0, 10), 0}},
        {"hue_blue", {Rgb(9, 12, 3), Rgb(0, 2, 0), 0}, {}, {Rgb(3, 4, 6), Rgb(0, 1, 1), 0}},
        {"grey", {Rgb(31, 63, 31), Rgb(0, 1, 0), 0}, {}, {Rgb(31, 62, 31), Rgb(0, 1, 0), 0}},
        {"fade_into", {Rgb(31, 63, 31), Rgb(4, 4, 4)}, {Rgb(1, 1, 1), 0}, {Rgb(15, 31, 15), Rgb(4, 4, 4)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Px p = c.in;
        std::string n = c.name;
        int n_ = int(p.size());
        if (n == "fade")
            EXPECT_EQ(FadeIt(p.data(), n_), 2);
        else if (n == "darken")
            DarkenIt(p.data(), c.other.data(), n_);
        else if (n == "brighten")
            BrightenIt(p.data(), c.other.data(), n_);
        else if (n == "hue_blue")
            HueBlueIt(p.data(), n_);
        else if (n == "grey")
            GrayScaleIt(p.data(), n_);
        else if (n == "fade_into")
            FadeInto(p.data(), c.other.data(), n_);
        EXPECT_EQ(p, c.expected);
    }
}

TEST(PixelEffects, ColorizeAndColorOut)
{
    Px p = {Rgb(30, 2, 5), 0};
    // The deltas are in place within the 565 word: 0x1000 is 2 red units and -0x0080 is 4 green
    // units down. Red 30 + 2 is held at 31, and green 2 - 4 at 1.
    ColorizeIt(p.data(), 2, 0x1000, -0x0080, 3);
    EXPECT_EQ(p, (Px{Rgb(31, 1, 8), 0}));
    Px q = {Rgb(10, 10, 1), Rgb(2, 40, 31)};
    // Red above 0x2000 (4 units) and blue above 1 change; the rest keep.
    ColorOutAsm(q.data(), 2, 1, -0x5800, 0x0100, 5, 0x2000, 0x07E0, 1);
    EXPECT_EQ(q, (Px{Rgb(0, 10, 1), Rgb(2, 40, 31)}));
}

TEST(PixelEffects, FlipAndFadeToColour)
{
    Px p = {1, 2, 3, 4, 5, 6};
    FlipBitmapVert(p.data(), 2, 3);
    EXPECT_EQ(p, (Px{5, 6, 3, 4, 1, 2}));

    std::vector<uint8_t> table(FADE_TABLE_SIZE);
    SetFadeToColor(table.data(), 31, 0, 10);
    // Row 0 is the target colour, row 63 nearly the original.
    EXPECT_EQ(table[0 * 64 + 5], 31);
    EXPECT_EQ(table[4096 + 0 * 64 + 40], 0);
    // 1270 >> 6 gives 19, one short of the source value 20.
    EXPECT_EQ(table[8192 + 63 * 64 + 20], (64 * 10 + 63 * 10) >> 6);
    EXPECT_EQ(table[63 * 64 + 5], (64 * 31 + 63 * (5 - 31)) >> 6);

    Px src = {Rgb(5, 40, 20), Rgb(6, 41, 21)};
    Px dst(4 * 3, 0xEEEE);
    FadeToColor(dst.data(), src.data(), table.data(), 1, 1, 1, 2, 0, 4);
    // Bottom row of the rectangle first; level 0 is the target colour itself.
    EXPECT_EQ(dst[2 * 4 + 1], Rgb(31, 0, 10));
    EXPECT_EQ(dst[1 * 4 + 1], Rgb(31, 0, 10));
    EXPECT_EQ(dst[0], 0xEEEE);
    EXPECT_EQ(dst[1 * 4 + 2], 0xEEEE);
    // Red 6 gives 409 >> 6 = 6 where red 5 would give 5, so this also proves that the second
    // source row lands on top.
    FadeToColor(dst.data(), src.data(), table.data(), 1, 1, 1, 2, 255, 4);
    uint16_t top = dst[1 * 4 + 1];
    EXPECT_EQ(top >> 11, (64 * 31 + 63 * (6 - 31)) >> 6);
}

TEST(PixelEffects, DoScalingWithDecimalFractions)
{
    // 4 x 3 source; half a column extra per byte, a whole row per row.
    std::vector<uint8_t> src = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    std::vector<uint8_t> dst(3 * 2, 0xEE);
    // Columns advance by 1.5 and are truncated: 0, 1.5, 3 read 0, 1, 3.
    DoScaling(dst.data(), src.data(), 4, 3, 2, 1, 1, 5000, 5000);
    EXPECT_EQ(dst, (std::vector<uint8_t>{0, 1, 3, 4, 5, 7}));
}

} // namespace
