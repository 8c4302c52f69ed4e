/*
 * Checks the TrueType font class: loading and resizing, smoothing, colour, justification, and
 * drawing text into 16-bit bitmaps. The fixture copies a system font into the test fonts folder
 * once, and the tests that need real glyphs load it from there by name. The others use a font
 * object with no file loaded, which must still answer calls. Failures and unsupported calls are
 * reported on standard output, so the tests capture it and compare the messages.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Bitmap.h"
#include "FontTestEnv.h"
#include "Fonts.h"

namespace {

class TrueTypeTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. DejaVuSans.ttf must be installed at this path
    // on the machine, or the set-up fails.
    static void SetUpTestSuite()
    {
        const std::string cmd = "cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf '" + font_test::FontsDir() + "/'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
};

TEST_F(TrueTypeTest, SmoothingFollowsSizeAndFlag)
{
    // The step lies between 30 and 31: up to 30 smoothing is 2, from 31 on it is 1. Without the
    // flag it is 0 at either size.
    const struct {
        int size;
        bool aa;
        int smoothing;
    } cases[] = {{24, true, 2}, {30, true, 2}, {31, true, 1}, {48, true, 1}, {24, false, 0}, {31, false, 0}};
    for (const auto& c : cases) {
        TrueTypeFont f(nullptr, c.size, c.aa);
        EXPECT_EQ(f.SelectAliasing(c.aa), c.smoothing) << c.size;
    }
}

TEST_F(TrueTypeTest, LoadsFromTheFontsFolderAndReportsFailures)
{
    TrueTypeFont f("DejaVuSans.ttf", 20, true);
    ASSERT_NE(f.Font, nullptr);
    EXPECT_GT(f.Height(), 15);
    EXPECT_GT(f.StringLength("Hello"), 20);
    EXPECT_EQ(f.StringLength(nullptr), 0);
    // Resizing must load the same font again at the new size, which relies on the bare file name
    // being kept.
    f.ResizeFont(40);
    EXPECT_GT(f.Height(), 30);
    EXPECT_STREQ(f.FileName, "DejaVuSans.ttf");

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The constructor itself tries to load and prints the error, so the capture has to start
    // before it. The object stays usable afterwards and measures everything as 0.
    TrueTypeFont missing("NoSuch.ttf", 12, false);
    EXPECT_FALSE(missing.Load(nullptr, 12, false));
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("ERROR: font load failed for " + font_test::FontsDir() + "//NoSuch.ttf\n"), std::string::npos);
    EXPECT_NE(out.find("ERROR: font load failed for (null)\n"), std::string::npos);
    EXPECT_EQ(missing.Height(), 0);
    EXPECT_EQ(missing.StringLength("abc"), 0);
}

TEST_F(TrueTypeTest, ColourEffectIsAnOffsetFromWhite)
{
    TrueTypeFont f;
    EXPECT_FALSE(f.HasColorEffect());
    // The offset is added to white: 255 - 255 leaves no red, and full green and blue remain.
    f.SetColorEffect(-255, 0, 0, 4);
    EXPECT_EQ(f.Colour, makecol16(0, 255, 255));
    short r, g, b;
    // Starting from 9 shows that the call writes the mode. It comes back as 0 although 4 was set.
    unsigned char mode = 9;
    f.GetColorEffect(r, g, b, mode);
    EXPECT_EQ(r, -255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(mode, 0);
    f.SetColorEffectOff();
    EXPECT_EQ(f.Colour, makecol16(255, 255, 255));
}

TEST_F(TrueTypeTest, BlankTextsNeedNoBitmap)
{
    TrueTypeFont f;
    const struct {
        const char* text;
        bool blank;
    } cases[] = {{"", true}, {"   ", true}, {" a", false}, {"x", false}};
    // True means there is nothing to draw. Spaces alone count as blank, but one letter after a
    // space does not.
    for (const auto& c : cases) EXPECT_EQ(f.FindSmackTextBmpSize(c.text, 0, 0, 0, 1, 0), c.blank) << c.text;
}

TEST_F(TrueTypeTest, DisplayOnBitmapSizesAndShrinks)
{
    // Smoothing is off so that glyph pixels have the exact text colour; blended edges could miss
    // the comparison with pure red below.
    TrueTypeFont f("DejaVuSans.ttf", 12, false);
    f.SetColor(255, 0, 0);
    const int len = f.StringLength("ab");
    ASSERT_LT(len, 100);
    // The bitmap starts with no size. DisplayOnBitmap gives it the width of the box, 100, and the
    // height of the font.
    Bitmap wide(0, 0, 1, nullptr, 16);
    EXPECT_TRUE(f.DisplayOnBitmap(&wide, "ab", 0, 0, 100, 0, 1, false, 0));
    EXPECT_EQ(wide.Width, 100);
    EXPECT_EQ(wide.Height, f.Height());
    bool red = false;
    for (int y = 0; y < wide.Height; ++y)
        for (int x = 0; x < len; ++x) red |= getpixel(wide.AllegBmp, x, y) == makecol16(255, 0, 0);
    EXPECT_TRUE(red);
    // The box width also wins when it is only 5 pixels: the bitmap does not grow to the length of
    // the text.
    Bitmap narrow(0, 0, 1, nullptr, 16);
    EXPECT_TRUE(f.DisplayOnBitmap(&narrow, "ab", 0, 0, 5, 0, 1, false, 0));
    EXPECT_EQ(narrow.Width, 5);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(f.DisplayOnBitmap(nullptr, "ab", 0, 0, 5, 0, 1, false, 0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: DisplayOnBitmap, missing bitmap(0) or text(ab)\n");
}

TEST_F(TrueTypeTest, JustifyOutsideTheRangeIsReportedAndLeftAligns)
{
    TrueTypeFont f;
    // Setting right alignment first shows that the bad value 3 really resets it to left, rather
    // than leaving it as it was.
    f.SetJustify(2, 0);
    EXPECT_EQ(f.Justification, FontBase::JUSTIFY_RIGHT);
    testing::internal::CaptureStdout();
    f.SetJustify(3, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: SetJustify\n");
    EXPECT_EQ(f.Justification, FontBase::JUSTIFY_LEFT);
}

TEST_F(TrueTypeTest, ScoreWarnsAboutDisplayAndStillDraws)
{
    TrueTypeFont f("DejaVuSans.ttf", 16, true);
    Bitmap b(0, 0, 1, nullptr, 16);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(f.DisplayScore(&b, 12345, 0, 0, 0, false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
        "WARNING: use of unimplemented function: TrueTypeFont:DisplayOnBitmap - just display\n");
    EXPECT_EQ(f.Justification, FontBase::JUSTIFY_LEFT);
    // The number is drawn with its separator, so the bitmap must be at least as wide as "12,345".
    EXPECT_GE(b.Width, f.StringLength("12,345"));
}

TEST_F(TrueTypeTest, BitmapOnlyOperationsWarn)
{
    TrueTypeFont f;
    testing::internal::CaptureStdout();
    f.SmackKernOn();
    f.MonoSpaceOn(3);
    // The result is null, so there is no bitmap to free. Callers have to be ready for that when
    // the font is a TrueType one.
    EXPECT_EQ(f.CreateSmackTextBmp("a", 0, 0, 0, 1, 0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
        "WARNING: use of unimplemented function: TrueTypeFont:SmackKernOn\n"
        "WARNING: use of unimplemented function: TrueTypeFont:MonoSpaceOn\n"
        "WARNING: use of unimplemented function: TrueTypeFont:CreateSmackTextBmp\n");
}

} // namespace
