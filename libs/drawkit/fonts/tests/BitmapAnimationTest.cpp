/*
 * Checks how a Bitmap loads, steps, draws and converts palette-based pictures. Most tests write a
 * small animation whose pixel values equal the frame number, load it by name and compare fields or
 * pixels with colours computed from the shared test palette. The screen is shared between tests,
 * so those that draw on it clear it first.
 */
#include <gtest/gtest.h>

#include <string>

#include "Bitmap.h"
#include "FontTestEnv.h"
#include "RADBitmap.h"
#include "VideoClass.h"

namespace {

using font_test::FontsDir;

// Frame n is filled with value n, except pixel 0, 0 which stays 0.
void MakeFrames(const std::string& name, int frames)
{
    // A failed ASSERT here leaves only this helper; the calling test still runs on.
    ASSERT_TRUE(font_test::WriteFlc(FontsDir() + "/" + name + ".flc", 4, 3, frames,
        [](int f, int x, int y) { return (x == 0 && y == 0) ? 0 : f; }));
}

// Widens the 6-bit palette channels to 8 bits and then packs them as 5, 6 and 5 bits. Index 5 has
// the channels 5, 10, 58, which become 20, 40, 234 and pack to 4445.
uint16_t Expected565(int index)
{
    const RGB c = font_test::TestPalette(index);
    const int r = c.r * 255 / 63, g = c.g * 255 / 63, b = c.b * 255 / 63;
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

TEST(BitmapAnimation, AdvanceWrapsToFrameOneAndSaysSo)
{
    MakeFrames("bmpanim", 3);
    Bitmap b(0, 0, 0, nullptr, 16);
    char name[] = "bmpanim";
    b.SmackAnimationLoad(name, 4);
    ASSERT_TRUE(b.Flags & BMF_ANIMOPEN);
    EXPECT_EQ(b.AnimFrames, 3u);
    EXPECT_EQ(b.AnimFrame, 1u);
    EXPECT_EQ(b.Width, 4);
    EXPECT_TRUE(b.SmackAnimationAdvance(1));
    EXPECT_EQ(b.Frame8->Bmp->line[1][1], 2);
    EXPECT_TRUE(b.SmackAnimationAdvance(1));
    // Third step of a three-frame file: it goes from frame 3 back to 1, and false marks the wrap.
    EXPECT_FALSE(b.SmackAnimationAdvance(1));
    EXPECT_EQ(b.AnimFrame, 1u);
    EXPECT_EQ(b.Frame8->Bmp->line[1][1], 1);
    b.SmackAnimationUnload();
    EXPECT_FALSE(b.Flags & BMF_ANIMOPEN);
    EXPECT_EQ(b.Frame8, nullptr);
}

TEST(BitmapAnimation, MissingFileKeepsTheBitmapAsItWas)
{
    Bitmap b(7, 5, 0, nullptr, 16);
    char name[] = "absent";
    testing::internal::CaptureStdout();
    b.SmackAnimationLoad(name, 4);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(b.Flags & BMF_ANIMOPEN);
    EXPECT_EQ(b.Width, 7);
    EXPECT_EQ(b.Height, 5);
}

TEST(BitmapAnimation, DisplayWithFlag8DrawsWithoutAdvancing)
{
    MakeFrames("bmpanim2", 3);
    BITMAP* screen = font_test::Screen();
    clear_to_color(screen, 0);
    Bitmap b(0, 0, 0, nullptr, 16);
    char name[] = "bmpanim2";
    b.SmackAnimationLoad(name, 4);
    EXPECT_FALSE(b.SmackAnimationDisplay(10, 20, 8));
    EXPECT_EQ(b.AnimFrame, 1u);
    // Drawn at 10, 20, so this is bitmap pixel 1, 1, which holds index 1 in the first frame.
    EXPECT_EQ(getpixel(screen, 11, 21), Expected565(1));
    EXPECT_TRUE(b.SmackAnimationDisplay(10, 20, 0));
    EXPECT_EQ(b.AnimFrame, 2u);
}

TEST(BitmapAnimation, GreyEffectTurnsThePaletteGreyAndKeepsBlack)
{
    MakeFrames("bmpgrey", 1);
    BITMAP* screen = font_test::Screen();
    // A background other than black lets a skipped pixel be told from one drawn black.
    clear_to_color(screen, 0x1234);
    Bitmap b(0, 0, 1, nullptr, 16); // transparent: index 0 is not drawn
    char name[] = "bmpgrey";
    b.SmackAnimationLoad(name, 4);
    b.SetEffect(BME_GREY);
    b.DisplaySmack(0, 0, 0);
    EXPECT_EQ(getpixel(screen, 0, 0), 0x1234);
    const RGB c = font_test::TestPalette(1);
    // Averaged in 6 bits before widening: (1 + 2 + 62) / 3 is 21, which becomes 85.
    const int grey = (c.r + c.g + c.b) / 3 * 255 / 63;
    EXPECT_EQ(getpixel(screen, 1, 1), ((grey >> 3) << 11) | ((grey >> 2) << 5) | (grey >> 3));
    EXPECT_EQ(b.Pal[0].r + b.Pal[0].g + b.Pal[0].b, 0);
}

TEST(BitmapAnimation, LoadSmackLeavesAStillImageWithBlackForIndexZero)
{
    MakeFrames("bmpstill", 2);
    Bitmap b(0, 0, 0, nullptr, 16);
    char name[] = "bmpstill";
    b.LoadSmack(name, 4, 0);
    EXPECT_EQ(b.Frame8, nullptr);
    ASSERT_NE(b.AllegBmp, nullptr);
    EXPECT_EQ(b.Width, 4);
    EXPECT_EQ(getpixel(b.AllegBmp, 0, 0), 0);
    EXPECT_EQ(getpixel(b.AllegBmp, 2, 2), Expected565(1));
    for (const BitmapPalEntry& e : b.Pal) EXPECT_EQ(e.r + e.g + e.b, 0);
}

TEST(BitmapAnimation, ConvertMirrorsTopToBottom)
{
    Bitmap b(0, 0, 0, nullptr, 16);
    RADBitmap* f = allocframe(2, 2, 8);
    BitmapClear(f, 0);
    BitmapSetPixel(f, 0, 0, 5);
    for (int i = 0; i < 256; ++i) {
        const RGB c = font_test::TestPalette(i);
        f->Pal[i] = {c.r, c.g, c.b, 0};
    }
    b.AssignSmack(f);
    b.ConvertSmack(1);
    // The only set pixel moves from row 0 to row 1 and stays in column 0.
    EXPECT_EQ(getpixel(b.AllegBmp, 0, 1), Expected565(5));
    EXPECT_EQ(getpixel(b.AllegBmp, 0, 0), 0);
}

} // namespace
