/*
 * Checks the bitmap operations, the FLC animation handles and the drawing to the screen. The
 * bitmap tests fill small frames with values worked out from the position, so a wrong offset or
 * size shows up as a wrong number. The animation tests write their own files into the test fonts
 * folder, open them by bare name, bind a target bitmap and advance, reading the frame number back
 * from the pixels. The screen tests draw on the shared 640 x 480 memory bitmap and therefore clear
 * it first. The language settings are global too, and the test that changes them puts them back.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "FontTestEnv.h"
#include "NVRAMImage.h"
#include "RADBitmap.h"
#include "kglob.h"
#include "langtran.h"

namespace {

using font_test::FontsDir;
using font_test::WriteFlc;

// Gives each pixel its own value, y * 16 + x + 1, so a copied pixel tells where it came from. This
// holds up to 16 columns and 15 rows; beyond that values repeat or wrap in the byte. Within those
// sizes no pixel is 0, the value of an untouched pixel. The caller frees the bitmap.
RADBitmap* Numbered(int w, int h)
{
    RADBitmap* b = allocframe(w, h, 8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) BitmapSetPixel(b, x, y, static_cast<unsigned char>(y * 16 + x + 1));
    return b;
}

TEST(RADBitmap, SmallerTargetTakesTheAreaOfTheSource)
{
    RADBitmap* src = Numbered(10, 10);
    RADBitmap* dst = allocframe(5, 5, 8);
    // With a target smaller than the source, 3, 2 is the corner to read from: target pixel 0, 0
    // becomes 2 * 16 + 3 + 1 = 36, and 4, 4 comes from 7, 6.
    BitmapToBitmap(dst, src, 3, 2);
    EXPECT_EQ(BitmapGetPixel(dst, 0, 0), BitmapGetPixel(src, 3, 2));
    EXPECT_EQ(BitmapGetPixel(dst, 4, 4), BitmapGetPixel(src, 7, 6));
    // A larger target takes the source at x, y.
    RADBitmap* big = allocframe(20, 20, 8);
    // Here the same arguments are the place to write to, so the 36 lands at 3, 2. The pixel to its
    // left must stay 0, which counts on allocframe giving zeroed pixels, as big is not cleared.
    BitmapToBitmap(big, dst, 3, 2);
    EXPECT_EQ(BitmapGetPixel(big, 3, 2), BitmapGetPixel(src, 3, 2));
    EXPECT_EQ(BitmapGetPixel(big, 2, 2), 0);
    freeframe(src);
    freeframe(dst);
    freeframe(big);
}

TEST(RADBitmap, BoundsCropToInkAndDropTooSmallBoxes)
{
    RADBitmap* b = allocframe(10, 8, 8);
    BitmapClear(b, 0);
    // The third and fourth numbers are the distance to the far edge, not the size: 3 + 2 = 5 and 2
    // + 3 = 5, a box of 3 x 4 pixels.
    BitmapFilledBox(b, 3, 2, 2, 3, 9); // 3..5 x 2..5
    RADBitmap* cropped = BmpBounds(b, 0);
    ASSERT_NE(cropped, nullptr);
    EXPECT_EQ(cropped->Bmp->w, 3);
    EXPECT_EQ(cropped->Bmp->h, 4);
    freeframe(cropped);
    RADBitmap* again = allocframe(10, 8, 8);
    BitmapClear(again, 0);
    BitmapFilledBox(again, 3, 2, 2, 3, 9);
    // With the left edge and the height kept, only the right side is cut: columns 0..5 remain,
    // which makes the width 6, and the ink keeps its coordinates.
    RADBitmap* fullHeight = BmpBounds(again, 2 | 4); // keep the height and the left edge
    ASSERT_NE(fullHeight, nullptr);
    EXPECT_EQ(fullHeight->Bmp->w, 6);
    EXPECT_EQ(fullHeight->Bmp->h, 8);
    EXPECT_EQ(BitmapGetPixel(fullHeight, 3, 2), 9);
    freeframe(fullHeight);

    RADBitmap* blank = allocframe(6, 6, 8);
    // A bitmap of one value throughout has no ink, even though that value is 7 and not 0.
    BitmapClear(blank, 7);
    EXPECT_EQ(BmpBounds(blank, 0), nullptr);
    RADBitmap* thin = allocframe(6, 6, 8);
    BitmapClear(thin, 0);
    BitmapFilledBox(thin, 2, 0, 0, 5, 3); // one column of ink
    EXPECT_EQ(BmpBounds(thin, 2), nullptr);
}

TEST(RADBitmap, ArbScaleHalvesByPercentAndScalesInPlace)
{
    RADBitmap* src = Numbered(10, 8);
    // With flag 1 the two numbers are percentages, 10 x 8 becoming 5 x 4, and the result is a new
    // bitmap that has to be freed apart from src.
    RADBitmap* half = ArbScaleBmp(nullptr, src, 50, 50, 1);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->Bmp->w, 5);
    EXPECT_EQ(half->Bmp->h, 4);
    EXPECT_EQ(std::memcmp(half->Pal, src->Pal, sizeof half->Pal), 0);
    // With these flags 4 and 3 are the new size in pixels, and the source itself is changed and
    // returned. Both the inner Bmp and the Width and Height fields must follow, since callers read
    // either.
    EXPECT_EQ(ArbScaleBmp(nullptr, src, 4, 3, 2 | 4), src);
    EXPECT_EQ(src->Bmp->w, 4);
    EXPECT_EQ(src->Width, 4u);
    EXPECT_EQ(src->Height, 3u);
    freeframe(half);
    freeframe(src);
}

TEST(RADBitmap, TransparentCopySkipsIndexZeroAndTheGivenIndex)
{
    RADBitmap* dst = allocframe(4, 1, 8);
    BitmapClear(dst, 5);
    RADBitmap* src = allocframe(4, 1, 8);
    const unsigned char px[4] = {0, 9, 3, 9};
    for (int x = 0; x < 4; ++x) BitmapSetPixel(src, x, 0, px[x]);
    BitmapToBitmapTrans(dst, src, 0, 0, 0);
    EXPECT_EQ(BitmapGetPixel(dst, 0, 0), 5);
    EXPECT_EQ(BitmapGetPixel(dst, 1, 0), 9);
    // Filling with 5 again removes the 9 left by the first copy; otherwise pixel 1 could not show
    // that index 9 is now skipped.
    BitmapClear(dst, 5);
    BitmapToBitmapTrans(dst, src, 0, 0, 9);
    EXPECT_EQ(BitmapGetPixel(dst, 1, 0), 5);
    EXPECT_EQ(BitmapGetPixel(dst, 2, 0), 3);
    freeframe(dst);
    freeframe(src);
}

TEST(RADBitmap, ColorizeKeepsComponentsSixBit)
{
    RADBitmap* b = allocframe(1, 1, 8);
    b->Pal[1] = {60, 10, 2, 0};
    b->Pal[2] = {1, 1, 1, 0};
    // Entry 1 is shifted and held within 4..63: 60 + 20 = 80 gives 63, 10 - 20 = -10 gives 4, and
    // 2 + 0 also gives 4. Its blue of 2 is under the threshold of 3, but one low component does
    // not turn the entry black.
    BitmapColorize(b, 20, -20, 0, 3);
    EXPECT_EQ(b->Pal[1].r, 63);
    EXPECT_EQ(b->Pal[1].g, 4);
    EXPECT_EQ(b->Pal[1].b, 4);
    EXPECT_EQ(b->Pal[2].r, 0); // at or under the threshold: black
    freeframe(b);
}

// Frame n of the test animations is filled with the value n.
std::string MakeAnimation(const std::string& name, int frames)
{
    // The path is returned for tests that compare it or damage the file. AnimationOpen gets only
    // the bare name, and location 4 leads it to this folder.
    const std::string path = FontsDir() + "/" + name + ".flc";
    EXPECT_TRUE(WriteFlc(path, 6, 4, frames, [](int f, int, int) { return f; }));
    return path;
}

TEST(AnimationHandle, OpenAddsTheExtensionAndReadsTheHeader)
{
    const std::string path = MakeAnimation("anim3", 3);
    char full[256];
    char name[] = "anim3";
    ComposeFullFlicFileName(name, full, 4);
    EXPECT_EQ(std::string(full), path);
    KSmack* h = AnimationOpen(0, name, 4);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(AnimationFrames(h), 3u);
    EXPECT_EQ(AnimationWidth(h), 6u);
    EXPECT_EQ(AnimationHeight(h), 4u);
    // No frame has been decoded yet; the first advance makes this 1.
    EXPECT_EQ(h->Frame, 0u);
    AnimationClose(h);
}

TEST(AnimationHandle, LanguageFolderFallsBackToTheSubstituteLanguage)
{
    const std::string german = FontsDir() + "/" + GetLanguageFolder(2);
    std::string english = FontsDir() + "/" + GetLanguageFolder(1);
    // The folder name may end in a slash. Dropping it keeps the path built here equal, character
    // by character, to the composed one compared below.
    if (english.back() == '/') english.pop_back();
    ASSERT_EQ(std::system(("mkdir -p '" + german + "' '" + english + "'").c_str()), 0);
    // The file goes only into the folder of language 1. The folder of language 2 exists but is
    // empty, so finding the file proves the fallback.
    ASSERT_TRUE(WriteFlc(english + "/greeting.flc", 2, 2, 1, [](int, int, int) { return 1; }));
    const uint32_t savedLanguage = NVRAMData.CurrentLanguage, savedSub = KGlob.SubstituteLanguage[1];
    NVRAMData.CurrentLanguage = 2;
    // Entry 1 belongs to language 2 and names language 1 as its substitute.
    KGlob.SubstituteLanguage[1] = 1;
    char name[] = "greeting";
    char full[256];
    // Flag 1 asks for the language folder on top of location 4.
    ComposeFullFlicFileName(name, full, 4 | 1);
    EXPECT_EQ(std::string(full), english + "/greeting.flc");
    KSmack* h = AnimationOpen(0, name, 4 | 1);
    EXPECT_NE(h, nullptr);
    AnimationClose(h);
    NVRAMData.CurrentLanguage = savedLanguage;
    KGlob.SubstituteLanguage[1] = savedSub;
}

TEST(AnimationHandle, MissingFileGivesNullAndSaysSo)
{
    char name[] = "nosuchanim";
    testing::internal::CaptureStdout();
    EXPECT_EQ(AnimationOpen(0, name, 4), nullptr);
    EXPECT_EQ(AnimationLoadToBitmap(name, 4), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("allocanimation " + FontsDir() + "/nosuchanim.flc does not exist\n"), std::string::npos);
    EXPECT_NE(out.find("AnimationLoadToBitmap " + FontsDir() + "/nosuchanim.flc does not exist\n"), std::string::npos);
}

TEST(AnimationHandle, AdvanceDecodesIntoTheTargetAndLoops)
{
    MakeAnimation("anim3b", 3);
    char name[] = "anim3b";
    KSmack* h = AnimationOpen(0, name, 4);
    ASSERT_NE(h, nullptr);
    RADBitmap* target = allocframe(6, 4, 8);
    // The advances below decode into this bitmap, so it has to stay allocated until the handle is
    // closed.
    AnimationToBitmap(h, target);
    for (int f = 1; f <= 3; ++f) {
        AnimationAdvance(h, 1);
        EXPECT_EQ(h->Frame, static_cast<uint32_t>(f));
        EXPECT_EQ(BitmapGetPixel(target, 2, 2), f);
    }
    // The palette arrives with the pixels: entry 5 has a green of 5 * 2 = 10.
    EXPECT_EQ(target->Pal[5].g, font_test::TestPalette(5).g);
    // The fourth advance of a three-frame file wraps round to frame 1.
    AnimationAdvance(h, 1);
    EXPECT_EQ(h->Frame, 1u);
    EXPECT_EQ(BitmapGetPixel(target, 0, 0), 1);

    // Going back to frame 1 restarts the file: the next decode is frame 1.
    AnimationAdvance(h, 1);
    // The advance just before left frame 2 in the target, so the 1 read below can only come from a
    // new decode.
    EXPECT_EQ(AnimationGoto(h, 1), 1u);
    AnimationAdvanceNoPalette(h, 0);
    EXPECT_EQ(BitmapGetPixel(target, 0, 0), 1);
    AnimationClose(h);
    freeframe(target);
}

TEST(AnimationHandle, LoadToBitmapTakesTheFirstFrameWithItsPalette)
{
    MakeAnimation("still", 2);
    char name[] = "still";
    RADBitmap* b = AnimationLoadToBitmap(name, 4);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Bmp->w, 6);
    EXPECT_EQ(BitmapGetPixel(b, 3, 3), 1);
    EXPECT_EQ(b->Pal[7].b, font_test::TestPalette(7).b);
    freeframe(b);
}

TEST(AnimationHandle, DamagedFileDoesNotOpen)
{
    const std::string path = MakeAnimation("broken", 3);
    FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    // An FLC header is 128 bytes long, so 40 bytes end inside it and no frame data is left.
    ASSERT_EQ(ftruncate(fileno(f), 40), 0);
    std::fclose(f);
    char name[] = "broken";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    KSmack* h = AnimationOpen(0, name, 4);
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    if (h) {
        // A player that accepts the header must still fail the frames cleanly.
        RADBitmap* t = allocframe(6, 4, 8);
        AnimationToBitmap(h, t);
        // Frame must stay at 0 when no frame could be decoded.
        AnimationAdvance(h, 0);
        EXPECT_EQ(h->Frame, 0u);
        AnimationClose(h);
        freeframe(t);
    } else {
        EXPECT_NE(out.find("allocanimation open_fli error\n"), std::string::npos);
    }
}

TEST(ProceduralScreen, FadeReachesBlack)
{
    BITMAP* s = font_test::Screen();
    // White in 16-bit colour, so the zeros read afterwards must come from the fade. The second
    // pixel checked is the last one of the screen.
    clear_to_color(s, 0xFFFF);
    ScreenFadeSpeed(4);
    ScreenFadeOutClear(0);
    EXPECT_EQ(getpixel(s, 10, 10), 0);
    EXPECT_EQ(getpixel(s, 639, 479), 0);
}

TEST(ProceduralScreen, BitmapToScreenDrawsThroughItsPalette)
{
    BITMAP* s = font_test::Screen();
    clear_to_color(s, 0);
    RADBitmap* b = allocframe(2, 2, 8);
    BitmapClear(b, 3);
    b->Pal[3] = {63, 0, 0, 0};
    b->Pal[0] = {0, 0, 0, 0};
    BitmapSetPixel(b, 0, 0, 0);
    BitmapToScreenTrans(b, 100, 50, 0);
    EXPECT_EQ(getpixel(s, 100, 50), 0);
    // Palette components have six bits and the screen has five for red, so 63 becomes 31 in the
    // top bits, 0xF800. Screen pixel 101, 51 is bitmap pixel 1, 1, which still holds index 3.
    EXPECT_EQ(getpixel(s, 101, 51), 0xF800);
    freeframe(b);
}

} // namespace
