/*
 * Checks the value types for colours, coordinates and text descriptions: range reports, defaults,
 * copying and the limit on font names. The colour tests capture stderr and compare it with the
 * exact report text, including the line number in it, so a change in wording or numbering fails
 * them.
 */
#include "TextDesc.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const kPrefix = "POSTCONDITION: ";
const char* const kSuffix = " in ../../libs/libglyphkit/includes/tssupport\n";

// Builds one whole report, newline included, so several can be joined when a constructor prints
// more than one.
std::string Line(const char* condition, int line)
{
    return std::string(kPrefix) + condition + " failed at line " + std::to_string(line) + kSuffix;
}

TEST(Colour, ConstructorsReportComponentsOutOfRangeAndKeepThem)
{
    // Both limits are exclusive, so -255 and 255 pass while -256 and 256 are reported. With two
    // bad components the reports come in the order red, blue.
    struct Case {
        int r, g, b;
        std::string expected;
    } cases[] = {
        {300, 0, 0, Line("mRed < 256", 110)},
        {-255, 255, 0, ""},
        {0, -256, 0, Line("mGreen > -256", 110)},
        {256, 0, -300, Line("mRed < 256", 110) + Line("mBlue > -256", 110)},
        {255, 255, 255, ""},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        Colour colour(c.r, c.g, c.b);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(colour.mRed, c.r);
        EXPECT_EQ(colour.mGreen, c.g);
        EXPECT_EQ(colour.mBlue, c.b);
    }
}

TEST(Colour, CopyChecksWithItsOwnLineButAssignmentDoesNot)
{
    testing::internal::CaptureStderr();
    Colour bad(300, 0, 0);
    // Ends the capture and drops the constructor's own report, so that the next capture holds only
    // the copy's.
    testing::internal::GetCapturedStderr();

    testing::internal::CaptureStderr();
    Colour copy(bad);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), Line("mRed < 256", 116));
    EXPECT_EQ(copy.mRed, 300);

    Colour target(1, 2, 3);
    // Built before the capture starts, so only the assignment and the setter are measured.
    TextDesc desc("default", 18);
    testing::internal::CaptureStderr();
    target = bad;
    // Setting the colour must not go through the copy constructor, which would print a report for
    // 300.
    desc.SetDefaultColour(bad);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(target.mRed, 300);
    EXPECT_EQ(desc.DefaultColour().mRed, 300);
}

TEST(TextDesc, FreshDescriptionHasTheDefaults)
{
    TextDesc d("default", 18);
    EXPECT_STREQ(d.FontName(), "default");
    EXPECT_EQ(d.PointSize(), 18);
    EXPECT_EQ(d.DefaultColour().mRed, 255);
    EXPECT_EQ(d.DefaultColour().mGreen, 255);
    EXPECT_EQ(d.DefaultColour().mBlue, 255);
    EXPECT_EQ(d.SecondColour().mRed, 0);
    EXPECT_EQ(d.Offset().X(), 0);
    EXPECT_EQ(d.Offset().Y(), 0);
    EXPECT_EQ(d.Alignment(), 0);
    EXPECT_EQ(d.VerticalAlignment(), 0);
    EXPECT_EQ(d.WordWrap(), 2);
    EXPECT_EQ(d.Spacing(), 5);
    EXPECT_FALSE(d.Justify());
}

TEST(TextDesc, CopyCarriesEverySetting)
{
    // Each value set here differs from its default, so a setting lost in the copy shows up. The
    // enumerators are compared below as plain numbers, which pins their values too.
    TextDesc d("menu", 25);
    d.SetDefaultColour(Colour(10, 20, 30));
    d.SetAlignment(TextDesc::ALIGN_RIGHT);
    d.SetVerticalAlignment(TextDesc::VALIGN_CENTRE);
    d.SetWordWrap(TextDesc::WRAP_NONE);
    d.SetSpacing(-2);
    d.SetJustify(true);
    d.SetOffset(Coord(3, 4));
    TextDesc c(d);
    EXPECT_STREQ(c.FontName(), "menu");
    EXPECT_EQ(c.PointSize(), 25);
    EXPECT_EQ(c.DefaultColour().mGreen, 20);
    EXPECT_EQ(c.Alignment(), 2);
    EXPECT_EQ(c.VerticalAlignment(), 1);
    EXPECT_EQ(c.WordWrap(), 0);
    EXPECT_EQ(c.Spacing(), -2);
    EXPECT_TRUE(c.Justify());
    EXPECT_EQ(c.Offset().Y(), 4);
}

TEST(TextDesc, FontNameIsCutToItsField)
{
    // The long name has 36 characters and keeps its first 31; a null name is stored as an empty
    // one.
    struct Case {
        const char* in;
        std::string stored;
    } cases[] = {
        {"betula", "betula"},
        {"", ""},
        {nullptr, ""},
        {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz01234"},
    };
    for (const Case& c : cases) {
        TextDesc d("default", 10);
        d.SetFontName(c.in);
        EXPECT_EQ(d.FontName(), c.stored);
    }
    TextDesc self("menu", 10);
    // Passing a description its own name must leave it intact, even if source and destination are
    // the same memory.
    self.SetFontName(self.FontName());
    EXPECT_STREQ(self.FontName(), "menu");
}

TEST(Coord, HoldsXThenY)
{
    Coord c(640, 480);
    Coord copy(c);
    EXPECT_EQ(copy.X(), 640);
    EXPECT_EQ(copy.Y(), 480);
    EXPECT_EQ(Coord::zero.X(), 0);
    EXPECT_EQ(Colour::black.mRed, 0);
    EXPECT_EQ(Colour::white.mBlue, 255);
}

} // namespace
