/*
 * Renders short texts through TextSystem and judges the pixels and sizes that come back, then
 * checks how translation sets are loaded and searched. The rendering tests set a text description
 * first, because a render or a measure works from the description last set. They then compare ink
 * extents, whole alpha planes or GetTextSize results, often one render against another, so no
 * stored reference pictures are needed. The translation tests write set files under a temporary
 * root, load them by name and look texts up in the language last selected.
 */
#include "FontTable.h"
#include "TempMachineRoot.h"
#include "TextSystem.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

const int W = 200;
const int H = 60;

// Count and inclusive bounding box of the pixels a render drew. The box starts inverted, so the
// first inked pixel sets all four edges. Without ink the count stays 0 and centreX gives
// (1073741824 - 1) / 2.0 = 536870911.5, far outside a box, so a blank render fails a position
// check.
struct Ink {
    int count = 0;
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    // Dividing by 2.0 keeps the half pixel: ink in columns 10 to 13 has its centre at 11.5.
    double centreX() const { return (minX + maxX) / 2.0; }
    double centreY() const { return (minY + maxY) / 2.0; }
};

class GlyphText : public ::testing::Test {
protected:
    std::unique_ptr<TextSystem> ts;

    static void SetUpTestSuite()
    {
        // Allegro is to be installed once per process, but gtest runs the suite set-up again when
        // tests are repeated, so the flag outlives the suite. SYSTEM_NONE gives memory bitmaps
        // without touching a display.
        static bool started = false;
        if (!started) install_allegro(SYSTEM_NONE, &errno, atexit);
        started = true;
    }

    // A new TextSystem for each test keeps a description set by one test from reaching the next.
    void SetUp() override { ts.reset(new TextSystem(Coord(640, 480), Coord(16, 12))); }

    // Replaces the whole description, not just the values passed: an offset, justification or
    // default colour set earlier gives way to what a new TextDesc starts with. Tests that need one
    // of those build their own TextDesc.
    void Describe(const char* font, int size, TextDesc::ALIGNMENT a = TextDesc::ALIGN_LEFT,
        TextDesc::VERTICAL_ALIGNMENT v = TextDesc::VALIGN_TOP, TextDesc::WRAP wrap = TextDesc::WRAP_WORD)
    {
        TextDesc d(font, size);
        d.SetAlignment(a);
        d.SetVerticalAlignment(v);
        d.SetWordWrap(wrap);
        ts->SetTextDescription(d);
    }

    // Ink of a render: pixels at least half covered.
    Ink Render(const char* text, int w = W, int h = H, bool markup = true, unsigned char** colourOut = nullptr)
    {
        unsigned char* colour = nullptr;
        unsigned char* alpha = nullptr;
        // EXPECT, not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // stand in a function that returns Ink. The null check below therefore has to end a failed
        // render, and the caller's colour pointer is then left as it was.
        EXPECT_TRUE(ts->GetSpriteChannels(text, &colour, &alpha, w, h, true, markup));
        Ink ink;
        if (!alpha) return ink;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (alpha[y * w + x] >= 128) {
                    ink.count++;
                    ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
                    ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
                }
        if (colourOut) *colourOut = colour;
        return ink;
    }

    // Returns the alpha plane as a copy, so two renders can be compared byte for byte whatever the
    // second call does with the buffers. A successful render gives 200 * 60 = 12000 bytes even
    // when it is blank; an empty string means that no plane came back.
    std::string AlphaOf(const char* text, bool markup = true)
    {
        unsigned char* colour = nullptr;
        unsigned char* alpha = nullptr;
        ts->GetSpriteChannels(text, &colour, &alpha, W, H, true, markup);
        return alpha ? std::string((const char*)alpha, W * H) : std::string();
    }
};

TEST_F(GlyphText, BoldCoversMoreThanPlain)
{
    Describe("default", 40);
    Ink plain = Render("I");
    Ink bold = Render("<b>I</b>");
    EXPECT_GT(plain.count, 20);
    // Bold must add more than a quarter: a plain count of 100 asks for at least 126. Multiplying
    // before dividing keeps the integer rounding below one pixel.
    EXPECT_GT(bold.count, plain.count * 5 / 4);
    // Without markup the tags are text and draw ink of their own.
    Ink literal = Render("<b>I</b>", W, H, false);
    EXPECT_GT(literal.maxX - literal.minX, (plain.maxX - plain.minX) * 4);
}

TEST_F(GlyphText, ItalicSlantsTheGlyph)
{
    Describe("default", 40);
    EXPECT_NE(AlphaOf("I"), AlphaOf("<i>I</i>"));
}

TEST_F(GlyphText, HintingIsTheOnlyDifferenceOfTheFirstFlag)
{
    // Hinting fits outlines to the pixel grid, which shows most at small sizes, hence 13 here
    // against 20 to 40 in other tests. The first plane is copied before the second call, as both
    // calls write the same two pointers.
    Describe("default", 13);
    unsigned char* colour = nullptr;
    unsigned char* alpha = nullptr;
    ts->GetSpriteChannels("Hamburgefonstiv", &colour, &alpha, W, H, true, true);
    std::string hinted((const char*)alpha, W * H);
    ts->GetSpriteChannels("Hamburgefonstiv", &colour, &alpha, W, H, false, true);
    std::string unhinted((const char*)alpha, W * H);
    EXPECT_NE(hinted, unhinted);
    // Both are anti-aliased: some pixels are partly covered.
    int partial = 0;
    for (unsigned char a : unhinted) partial += a > 0 && a < 255;
    EXPECT_GT(partial, 20);
}

TEST_F(GlyphText, AlignmentMovesTheInk)
{
    struct Case {
        TextDesc::ALIGNMENT a;
        TextDesc::VERTICAL_ALIGNMENT v;
        double x, y; // where the ink's centre must lie, as a fraction of the box
    } cases[] = {
        {TextDesc::ALIGN_LEFT, TextDesc::VALIGN_TOP, 0.1, 0.12},
        {TextDesc::ALIGN_CENTRE, TextDesc::VALIGN_TOP, 0.5, 0.12},
        {TextDesc::ALIGN_RIGHT, TextDesc::VALIGN_TOP, 0.9, 0.12},
        {TextDesc::ALIGN_CENTRE, TextDesc::VALIGN_CENTRE, 0.5, 0.5},
    };
    // With a box of 200 by 120 the tolerances are 20 columns and 9.6 rows. Right-aligned ink in
    // columns 170 to 190, for example, has its centre at 180, and 180 / 200 = 0.9 meets the case
    // exactly.
    const int h = 120;
    for (const Case& c : cases) {
        Describe("default", 24, c.a, c.v);
        Ink ink = Render("III", W, h);
        EXPECT_NEAR(ink.centreX() / W, c.x, 0.1) << c.a << "," << c.v;
        EXPECT_NEAR(ink.centreY() / h, c.y, 0.08) << c.a << "," << c.v;
    }
}

TEST_F(GlyphText, OffsetShiftsTheInk)
{
    Describe("default", 24);
    Ink at = Render("I");
    // Built by hand because Describe takes no offset. The exact differences of 30 and 7 also need
    // a new TextDesc to place text as Describe does by default, at the left and top.
    TextDesc d("default", 24);
    d.SetOffset(Coord(30, 7));
    ts->SetTextDescription(d);
    Ink moved = Render("I");
    EXPECT_EQ(moved.minX - at.minX, 30);
    EXPECT_EQ(moved.minY - at.minY, 7);
}

TEST_F(GlyphText, WordWrapBreaksLinesInsideTheBox)
{
    const char* text = "WWW WWW WWW WWW";
    Describe("default", 20, TextDesc::ALIGN_LEFT, TextDesc::VALIGN_TOP, TextDesc::WRAP_NONE);
    // The box is 120 wide and 200 tall, so width is what limits the text. Column 119 is the last
    // one, and ink there shows that the unwrapped line was cut at the edge.
    Ink single = Render(text, 120, 200);
    Describe("default", 20, TextDesc::ALIGN_LEFT, TextDesc::VALIGN_TOP, TextDesc::WRAP_WORD);
    Ink wrapped = Render(text, 120, 200);
    // Unwrapped, the line runs off the box; wrapped, it stays inside and
    // takes several lines.
    EXPECT_EQ(single.maxX, 119);
    EXPECT_LT(single.maxY, 30);
    EXPECT_LT(wrapped.maxX, 119);
    EXPECT_GT(wrapped.maxY, 50);
    Coord size = ts->GetTextSize(text, 120, true);
    EXPECT_LE(size.X(), 120);
    // A width of -1 measures without a limit, so this gives the length of the line as if it were
    // never wrapped.
    Coord one = ts->GetTextSize(text, -1, true);
    EXPECT_GT(one.X(), 120);
    EXPECT_GT(size.Y(), one.Y() * 2);
}

TEST_F(GlyphText, WrapBreaksAtSpacesBeforeBreakingWords)
{
    Describe("default", 20);
    int line = ts->GetTextSize("WWW", -1, true).Y();
    int word = ts->GetTextSize("WWW", -1, true).X();
    int pair = ts->GetTextSize("WWW WWW", -1, true).X();
    ASSERT_LT(word, pair);
    // A box that holds one word but not two: one word a line, none broken.
    int box = (word + pair) / 2;
    Coord size = ts->GetTextSize("WWW WWW  WWW WWW", box, true);
    // Four lines have three gaps of 5 rows between them; a line of 20 rows would give 4 * 20 + 3 *
    // 5 = 95. The double space in the text must add neither an empty line nor any width.
    EXPECT_EQ(size.Y(), 4 * line + 3 * 5);
    EXPECT_EQ(size.X(), word);
    // A long text keeps to its box on every line.
    std::string longText;
    for (int i = 0; i < 600; i++) longText += (i % 7 ? "word " : "longerword ");
    Ink ink = Render(longText.c_str(), 300, 400);
    EXPECT_LT(ink.maxX, 300);
    // The measure exceeds the 400 rows of the box just rendered, so that render had more lines
    // than it could show.
    EXPECT_GT(ts->GetTextSize(longText.c_str(), 300, true).Y(), 400);
}

TEST_F(GlyphText, AWordWiderThanTheBoxIsNeverBroken)
{
    // A word stays whole on a line of its own, and the measure shows it
    // overflowing, so whoever fits the text draws it smaller.
    Describe("default", 20);
    const int line = ts->GetTextSize("W", -1, true).Y();
    const int word = ts->GetTextSize("WWWWWWWWWWWWWWW", -1, true).X();
    Coord size = ts->GetTextSize("WWWWWWWWWWWWWWW", 60, true);
    EXPECT_EQ(size.Y(), line);
    EXPECT_EQ(size.X(), word);
    // The short words on both sides may not share the long word's line, which makes three lines
    // with two gaps of 5 rows. The width reported is that of the widest line, even though it
    // exceeds the limit of 60.
    size = ts->GetTextSize("I WWWWWWWWWWWWWWW I", 60, true);
    EXPECT_EQ(size.Y(), 3 * line + 2 * 5);
    EXPECT_EQ(size.X(), word);
}

TEST_F(GlyphText, LineBreaksStartNewLines)
{
    Describe("default", 20);
    Ink one = Render("I");
    Ink two = Render("I\nI");
    // A tag and a numeric reference for character 10 must break the line just as a raw newline
    // does. The box is twice the usual height to leave room for the third line.
    Ink three = Render("I<br>I&#10;I", W, 120);
    EXPECT_GT(two.maxY - one.maxY, 18);
    EXPECT_GT(three.maxY - two.maxY, 18);
}

TEST_F(GlyphText, JustifiedLinesReachTheRightEdge)
{
    const char* text = "ii ii ii ii ii ii ii ii ii";
    Describe("default", 20);
    Ink ragged = Render(text, 150, 120);
    TextDesc d("default", 20);
    d.SetJustify(true);
    ts->SetTextDescription(d);
    Ink justified = Render(text, 150, 120);
    EXPECT_GT(justified.maxX, ragged.maxX);
    // The last column of this box is 149, so justified ink may end at most four columns short of
    // it.
    EXPECT_GE(justified.maxX, 145);
}

TEST_F(GlyphText, ColourSpanColoursOnlyItsText)
{
    Describe("default", 30);
    unsigned char* colour = nullptr;
    Ink ink = Render("<span foreground=\"#ff0000\">II</span>II", W, H, true, &colour);
    ASSERT_NE(colour, nullptr);
    ASSERT_GT(ink.count, 0);
    unsigned char* alpha = nullptr;
    // Rendered again to get the colour and alpha planes from the same call; Render hands out the
    // colour plane only.
    ts->GetSpriteChannels("<span foreground=\"#ff0000\">II</span>II", &colour, &alpha, W, H, true, true);
    // Both halves hold the same two letters, so the middle of the ink falls in the gap between
    // them. Ink exactly on that column, or a blend of the two colours, counts as other and fails
    // the test.
    int mid = (ink.minX + ink.maxX) / 2;
    int red = 0, white = 0, other = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            if (alpha[y * W + x] == 0) continue;
            const unsigned char* c = colour + 4 * (y * W + x);
            // The colour plane has four bytes per pixel, red, green, blue and alpha, and its
            // fourth byte has to repeat the alpha plane. Colour is not scaled by coverage: a half
            // covered red pixel still reads 255, 0, 0.
            EXPECT_EQ(c[3], alpha[y * W + x]);
            bool isRed = c[0] == 255 && c[1] == 0 && c[2] == 0;
            bool isWhite = c[0] == 255 && c[1] == 255 && c[2] == 255;
            if (isRed && x < mid)
                red++;
            else if (isWhite && x > mid)
                white++;
            else
                other++;
        }
    EXPECT_GT(red, 20);
    EXPECT_GT(white, 20);
    EXPECT_EQ(other, 0);
}

TEST_F(GlyphText, DefaultColourFillsTheInk)
{
    TextDesc d("menu", 30);
    d.SetDefaultColour(Colour(0, 128, 255));
    ts->SetTextDescription(d);
    unsigned char* colour = nullptr;
    unsigned char* alpha = nullptr;
    ASSERT_TRUE(ts->GetSpriteChannels("I", &colour, &alpha, 40, 40, true, true));
    int inked = 0;
    // Partly covered pixels are checked too, so the edges of the glyph must carry the full default
    // colour and leave the fading to alpha.
    for (int i = 0; i < 40 * 40; i++)
        if (alpha[i]) {
            inked++;
            EXPECT_EQ(colour[4 * i + 0], 0);
            EXPECT_EQ(colour[4 * i + 1], 128);
            EXPECT_EQ(colour[4 * i + 2], 255);
        }
    EXPECT_GT(inked, 0);
}

TEST_F(GlyphText, UnknownFontFallsBackToTheDefault)
{
    Describe("default", 24);
    std::string reference = AlphaOf("Hello");
    Describe("no-such-font", 24);
    EXPECT_EQ(AlphaOf("Hello"), reference);
    Describe("", 24);
    EXPECT_EQ(AlphaOf("Hello"), reference);
    // A known name must give a different picture; otherwise the matches above would also hold if
    // each name led to the same face.
    Describe("betula", 24);
    EXPECT_NE(AlphaOf("Hello"), reference);
}

TEST_F(GlyphText, FontNamesMapToTheirFiles)
{
    struct Case {
        const char* name;
        bool bold, italic;
        const char* file;
    } cases[] = {
        {"default", false, false, "DejaVuSans.ttf"},
        {"menu", true, false, "DejaVuSans-Bold.ttf"},
        {"menu", false, true, "DejaVuSans-Oblique.ttf"},
        {"default", true, true, "DejaVuSans-BoldOblique.ttf"},
        {"betula", false, false, "DejaVuSerif.ttf"},
        {"Luxi Mono", false, false, "DejaVuSansMono.ttf"},
        {"whatever", true, false, "DejaVuSans-Bold.ttf"},
        {nullptr, false, false, "DejaVuSans.ttf"},
    };
    // An unknown name falls back to the default family but keeps the style asked for, and a null
    // name is accepted. The message swaps null for a word because streaming a null char pointer is
    // undefined.
    for (const Case& c : cases)
        EXPECT_STREQ(glyphkit::FontTable::FileFor(c.name, c.bold, c.italic), c.file) << (c.name ? c.name : "null");
}

TEST_F(GlyphText, MalformedMarkupRendersAsText)
{
    Describe("default", 20);
    const char* bad[] = {"<b", "a<span foreground=\"#12\">b", "&#xFFFFFFFF;", "<<<>>>&&&;;", "</i></b></span>x"};
    for (const char* text : bad) {
        std::string asMarkup = AlphaOf(text, true);
        // This only asks that a plane came back, as a blank plane is not empty either. The
        // comparisons after the loop are what show that broken markup is drawn as its own
        // characters.
        ASSERT_FALSE(asMarkup.empty()) << text;
    }
    EXPECT_EQ(AlphaOf("<b", true), AlphaOf("<b", false));
    EXPECT_EQ(AlphaOf("a < b", true), AlphaOf("a < b", false));
}

TEST_F(GlyphText, BoxesWithoutAreaOrTooLargeGiveNothing)
{
    Describe("default", 20);
    // Non-null start values let the first refused box show that a refusal clears both pointers.
    unsigned char* colour = (unsigned char*)1;
    unsigned char* alpha = (unsigned char*)1;
    struct Case {
        int w, h;
    } cases[] = {{0, 10}, {10, 0}, {-5, 10}, {100000, 100000}};
    for (const Case& c : cases) {
        // Each capture has to be ended by GetCapturedStderr before the next begins, as gtest
        // allows one at a time. The text is dropped, which keeps the expected complaints out of
        // the test log.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ts->GetSpriteChannels("x", &colour, &alpha, c.w, c.h, true, true));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(colour, nullptr);
        EXPECT_EQ(alpha, nullptr);
        EXPECT_EQ(ts->GetText8("x", c.w, c.h, true), nullptr);
    }
    // Missing text is no error, unlike a missing area: the call succeeds for null and for an empty
    // string.
    EXPECT_TRUE(ts->GetSpriteChannels(nullptr, &colour, &alpha, 10, 10, true, true));
    EXPECT_TRUE(ts->GetSpriteChannels("", &colour, &alpha, 10, 10, true, true));
}

TEST_F(GlyphText, HugeAndTinyPointSizesStaySafe)
{
    for (int size : {-10, 0, 1, 100000}) {
        Describe("default", size);
        EXPECT_FALSE(AlphaOf("Wide text").empty()) << size;
    }
}

TEST_F(GlyphText, BitmapsCarryThePlanes)
{
    Describe("default", 20);
    std::string alpha = AlphaOf("Ab");
    BITMAP* grey = ts->GetText8("Ab", W, H, true);
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(bitmap_color_depth(grey), 8);
    EXPECT_EQ(grey->w, W);
    EXPECT_EQ(grey->h, H);
    BITMAP* rgba = ts->GetAllegroBitmap("Ab", W, H, true, true);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(bitmap_color_depth(rgba), 32);
    // Differences are added up and checked once, so a fault gives one number instead of thousands
    // of failures. Colour is compared only where alpha is above 0, leaving the colour of clear
    // pixels open.
    int mismatches = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            unsigned char a = (unsigned char)alpha[y * W + x];
            mismatches += grey->line[y][x] != a;
            int p = ((int*)rgba->line[y])[x];
            // Allegro's accessors take the channels apart by its current 32-bit layout, so the
            // test does not depend on their order in memory.
            mismatches += geta32(p) != a;
            if (a) mismatches += getr32(p) != 255 || getg32(p) != 255 || getb32(p) != 255;
        }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(GlyphText, TextSizeGrowsWithTheText)
{
    Describe("default", 20);
    Coord a = ts->GetTextSize("Hi", -1, true);
    Coord b = ts->GetTextSize("Hi there", -1, true);
    Coord bold = ts->GetTextSize("<b>Hi there</b>", -1, true);
    Coord literal = ts->GetTextSize("<b>Hi there</b>", -1, false);
    EXPECT_GT(a.X(), 0);
    EXPECT_GT(b.X(), a.X());
    EXPECT_GT(bold.X(), b.X());
    // With markup off the seven characters of the two tags are measured as text, which must
    // outweigh what bold adds.
    EXPECT_GT(literal.X(), bold.X());
    EXPECT_EQ(a.Y(), b.Y());
    EXPECT_GT(ts->GetTextSize("a\nb", -1, true).Y(), a.Y());
}

// A line of capitals needs fewer rows than a whole line (no descenders, no
// gap): in a box as tall as its ink, centred or at the top, all of it shows.
TEST_F(GlyphText, OneLineInABoxAsTallAsItsInkLosesNoInk)
{
    const struct {
        const char* text;
        TextDesc::VERTICAL_ALIGNMENT v;
    } cases[] = {
        {"<b>CREDITS 0</b>", TextDesc::VALIGN_CENTRE},
        {"<b>CREDITS 0</b>", TextDesc::VALIGN_TOP},
        {"Last Update:", TextDesc::VALIGN_TOP},
    };
    for (const auto& c : cases) {
        Describe("default", 12, TextDesc::ALIGN_LEFT, c.v, TextDesc::WRAP_NONE);
        const Coord line = ts->GetTextSize(c.text, -1, true);
        const Coord ink = ts->GetInkSize(c.text, -1, true);
        EXPECT_EQ(ink.X(), line.X()) << c.text;
        ASSERT_LT(ink.Y(), line.Y()) << c.text;
        const Ink tall = Render(c.text, W, H);
        const Ink tight = Render(c.text, W, ink.Y());
        EXPECT_EQ(tight.count, tall.count) << c.text << " in " << ink.Y() << " rows";
        // The extent is compared, not the rows themselves, because centred ink stands lower in the
        // 60-row box than in the tight one.
        EXPECT_EQ(tight.maxY - tight.minY, tall.maxY - tall.minY) << c.text;
    }
    // Two lines are measured whole.
    Describe("default", 12, TextDesc::ALIGN_LEFT, TextDesc::VALIGN_TOP, TextDesc::WRAP_NONE);
    EXPECT_EQ(ts->GetInkSize("A\nB", -1, true).Y(), ts->GetTextSize("A\nB", -1, true).Y());
}

TEST_F(GlyphText, DescriptionIsKeptAsSet)
{
    {
        TextDesc d("betula", 33);
        d.SetAlignment(TextDesc::ALIGN_RIGHT);
        ts->SetTextDescription(d);
    }
    TextDesc got = ts->GetCurrentTextDescription();
    EXPECT_STREQ(got.FontName(), "betula");
    EXPECT_EQ(got.PointSize(), 33);
    EXPECT_EQ(got.Alignment(), TextDesc::ALIGN_RIGHT);
}

TEST_F(GlyphText, ConversionsReturnTheirText)
{
    // Working tags stay as they are and only the loose ampersand becomes a reference.
    EXPECT_STREQ(ts->ConvertToMarkup("<b>R&D</b>"), "<b>R&amp;D</b>");
    // The language argument picks the character set: the same two bytes become Cyrillic letters
    // under 0x80000 and accented Latin ones under 1.
    EXPECT_STREQ(ts->OrvelStringToUTF8("\xc0\xe0", 0x80000), "\u0410\u0430");
    EXPECT_STREQ(ts->OrvelStringToUTF8("\xc0\xe0", 1), "\u00c0\u00e0");
}

class GlyphTranslation : public ::testing::Test {
protected:
    testsupport::TempMachineRoot machine{"glyphkit"};
    // Bound to the member above and so declared after it, since members are constructed in the
    // order of their declaration.
    const std::string& root = machine.Path();
    void SetUp() override { ASSERT_TRUE(machine.Ok()); }
    void WriteSet(const char* name, const std::string& body)
    {
        std::string dir = root + "/usr/local/share/orvel/translations";
        std::string cmd = "mkdir -p '" + dir + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a test loads it.
        std::ofstream(dir + "/" + name + ".txt") << body;
    }
};

TEST_F(GlyphTranslation, WithoutASetNothingIsFound)
{
    TextSystem ts(Coord(640, 480), Coord(12, 10));
    EXPECT_FALSE(ts.LoadTranslations("setup"));
    ts.SetCurrentLanguage(2);
    EXPECT_STREQ(ts.Translate("Exit"), "*% NOT FOUND %*");
    EXPECT_STREQ(ts.Translate(nullptr), "*% NOT FOUND %*");
}

TEST_F(GlyphTranslation, SetTranslatesIntoTheCurrentLanguage)
{
    WriteSet("setup",
        "# operator screens\n"
        "\n"
        "2|Exit|Ende\n"
        "0x40000|Exit|\xc3\x87\xc4\xb1k\xc4\xb1\xc5\x9f\r\n"
        "2|Two\\nlines|Zwei\\nZeilen\n"
        "2|A\\|B|A\\\\B\n"
        "x|Bad|line\n"
        "2|no translation field\n"
        "2||empty source\n"
        "2|Exit|Verlassen\n");
    WriteSet("vbb", "2|Font|Schrift\n");
    TextSystem ts(Coord(640, 480), Coord(12, 10));
    testing::internal::CaptureStderr();
    // Bad lines are reported by file and number but do not fail the load; the good entries around
    // them stay usable.
    EXPECT_TRUE(ts.LoadTranslations("setup"));
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("setup.txt:7:"), std::string::npos) << messages;
    EXPECT_NE(messages.find("setup.txt:8:"), std::string::npos) << messages;
    EXPECT_NE(messages.find("setup.txt:9:"), std::string::npos) << messages;
    EXPECT_TRUE(ts.LoadTranslations("vbb"));

    struct Case {
        int language;
        const char* text;
        const char* expected;
    } cases[] = {
        {1, "Exit", "*% NOT FOUND %*"},
        {2, "Exit", "Verlassen"}, // a later entry replaces an earlier one
        {0x40000, "Exit", "\xc3\x87\xc4\xb1k\xc4\xb1\xc5\x9f"},
        {2, "Two\nlines", "Zwei\nZeilen"},
        {2, "A|B", "A\\B"},
        {2, "Font", "Schrift"}, // sets add up
        {2, "exit", "*% NOT FOUND %*"},
    };
    for (const Case& c : cases) {
        ts.SetCurrentLanguage(c.language);
        EXPECT_STREQ(ts.Translate(c.text), c.expected) << c.text;
    }
}

TEST_F(GlyphTranslation, SetNamesCannotLeaveTheirFolder)
{
    WriteSet("setup", "2|Exit|Ende\n");
    // The translations folder lies five levels below the root, so the first name in the loop,
    // joined to that folder, would lead exactly to this file. Its refusal thus cannot be put down
    // to a file that does not exist.
    std::ofstream(root + "/evil.txt") << "2|Exit|Evil\n";
    TextSystem ts(Coord(640, 480), Coord(12, 10));
    testing::internal::CaptureStderr();
    for (const char* name : {"../../../../../evil", "/evil", "", ".hidden", "a/b"})
        EXPECT_FALSE(ts.LoadTranslations(name)) << name;
    EXPECT_FALSE(ts.LoadTranslations(nullptr));
    testing::internal::GetCapturedStderr();
    ts.SetCurrentLanguage(2);
    EXPECT_STREQ(ts.Translate("Exit"), "*% NOT FOUND %*");
}

} // namespace

// The menu face is set in a smaller unit: its glyphs stand at a bit under
// half the height the same size gives the other faces.
TEST_F(GlyphText, MenuFaceIsSetInItsSmallerUnit)
{
    // Counts the rows from the first to the last with any coverage, however faint, unlike Render,
    // which starts at half. A blank plane gives 0.
    auto inkRows = [&](const char* font) {
        Describe(font, 60);
        const std::string a = AlphaOf("H");
        int top = -1, bottom = -1;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                if (a[y * W + x]) {
                    if (top < 0) top = y;
                    bottom = y;
                }
        return top < 0 ? 0 : bottom - top + 1;
    };
    const int menu = inkRows("menu"), other = inkRows("default");
    ASSERT_GT(other, 0);
    // A ratio from 39 to 51 percent passes: 20 rows against 44 give 45.5.
    EXPECT_NEAR(menu * 100.0 / other, 45.0, 6.0) << menu << " vs " << other << " rows";
}
