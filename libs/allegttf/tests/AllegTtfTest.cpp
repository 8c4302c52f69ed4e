/*
 * Loads a system TrueType font, draws short strings into small memory bitmaps and judges the
 * result from the pixels, so neither a screen nor reference images are needed. The fixture starts
 * Allegro without a display and sets 16-bit colour once for the suite. InkOf reduces a bitmap to
 * the bounds and the set of colours that differ from its background, which the tests compare with
 * text_length, text_height or the colour they asked for. Allegro's text mode is global state
 * shared by the tests, so it goes back to -1 after each of them.
 */
#include "allegttf.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

const char* const Sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The font layer's callers pick the text background with Allegro's old
// text_mode, which the library marks deprecated.
void SetTextMode(int mode)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    text_mode(mode);
#pragma GCC diagnostic pop
}

class AllegTtf : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        // The machine draws in 16 bits; fonts are made while that depth is set.
        set_color_depth(16);
        antialias_init(nullptr);
    }
    // The blending test leaves mode 0 behind; without this reset, later text could fill its box
    // with colour 0 before drawing.
    void TearDown() override { SetTextMode(-1); }
};

// The starting bounds are reversed, so the first inked pixel sets all four. If nothing was drawn,
// Colours stays empty and MinX stays above MaxX.
struct Ink {
    int MinX = 1 << 30, MaxX = -1, MinY = 1 << 30, MaxY = -1;
    std::set<int> Colours;
};

Ink InkOf(BITMAP* b, int background)
{
    Ink ink;
    for (int y = 0; y < b->h; y++)
        for (int x = 0; x < b->w; x++) {
            // getpixel ignores the clip rectangle, so ink that escaped the clip is still seen
            // here.
            int c = getpixel(b, x, y);
            if (c == background) continue;
            ink.Colours.insert(c);
            ink.MinX = std::min(ink.MinX, x);
            ink.MaxX = std::max(ink.MaxX, x);
            ink.MinY = std::min(ink.MinY, y);
            ink.MaxY = std::max(ink.MaxY, y);
        }
    return ink;
}

TEST_F(AllegTtf, MissingOrUnusableFontsGiveNull)
{
    EXPECT_EQ(load_ttf_font("/nonexistent/font.ttf", 20, 2), nullptr);
    EXPECT_EQ(load_ttf_font(nullptr, 20, 2), nullptr);
    char junk[] = "/tmp/allegttf-junk-XXXXXX";
    // mkstemp writes the real name into junk, which is why it is an array and not a literal. The
    // fclose below also closes fd, because fdopen handed it to the stream.
    int fd = mkstemp(junk);
    ASSERT_GE(fd, 0);
    FILE* f = fdopen(fd, "w");
    fputs("this is not a font", f);
    fclose(f);
    EXPECT_EQ(load_ttf_font(junk, 20, 0), nullptr);
    unlink(junk);
    EXPECT_EQ(load_ttf_font(Sans, 0, 2), nullptr);
    // Only the vertical size is out of range, so each direction has to be checked on its own.
    EXPECT_EQ(load_ttf_font_ex(Sans, 12, 100000, 2), nullptr);
}

TEST_F(AllegTtf, MeasuresLikeAnAllegroFont)
{
    FONT* f = load_ttf_font(Sans, 24, 2);
    ASSERT_NE(f, nullptr);
    EXPECT_GE(text_height(f), 24);
    EXPECT_LE(text_height(f), 32);
    int i1 = text_length(f, "i"), i2 = text_length(f, "ii"), wide = text_length(f, "iiWW");
    EXPECT_GT(i1, 0);
    EXPECT_EQ(i2, 2 * i1);
    // The right side is the width of four i's, so this holds only if each W is wider than an i.
    EXPECT_GT(wide, i2 + 2 * i1);
    EXPECT_GT(text_length(f, "W"), text_length(f, "i"));
    EXPECT_EQ(text_length(f, ""), 0);

    // Twice as tall, same widths.
    FONT* tall = load_ttf_font_ex(Sans, 24, 48, 2);
    ASSERT_NE(tall, nullptr);
    // Each size rounds its own metrics to whole pixels, hence the slack: a height of 28 would need
    // at least 54 here.
    EXPECT_GE(text_height(tall), 2 * text_height(f) - 2);
    EXPECT_NEAR(text_length(tall, "Hello"), text_length(f, "Hello"), 2);
    destroy_font(tall);
    destroy_font(f);
}

TEST_F(AllegTtf, SmoothedTextHasIntermediateShadesAndSharpTextHasNone)
{
    const int white = makecol16(255, 255, 255);
    struct Case {
        int Smoothing;
        bool Shades;
    } cases[] = {{0, false}, {1, true}, {2, true}};
    for (const Case& c : cases) {
        FONT* f = load_ttf_font(Sans, 20, c.Smoothing);
        ASSERT_NE(f, nullptr);
        BITMAP* b = create_bitmap_ex(16, 200, 40);
        clear_to_color(b, 0);
        SetTextMode(-1);
        aatextout(b, f, "Glossy ink", 5, 5, white);
        Ink ink = InkOf(b, 0);
        EXPECT_TRUE(ink.Colours.count(white)) << c.Smoothing;
        // InkOf leaves out the black background, so a sharp font yields white alone, and more than
        // one colour means partly covered pixels.
        EXPECT_EQ(ink.Colours.size() > 1, c.Shades) << "smoothing " << c.Smoothing;
        for (int col : ink.Colours) {
            // Every shade is a grey between black and white.
            EXPECT_EQ(getr16(col) / 8, getb16(col) / 8) << c.Smoothing;
        }
        destroy_bitmap(b);
        destroy_font(f);
    }
}

TEST_F(AllegTtf, BlendsTheColourOverWhatIsUnder)
{
    FONT* f = load_ttf_font(Sans, 18, 2);
    ASSERT_NE(f, nullptr);
    const int blue = makecol16(0, 0, 255), red = makecol16(255, 0, 0);
    BITMAP* b = create_bitmap_ex(16, 120, 30);
    clear_to_color(b, blue);
    SetTextMode(-1);
    aatextout(b, f, "Rosy", 2, 2, red);
    Ink ink = InkOf(b, blue);
    // Blue is already left out as background, so this asks for pure red and at least two mixtures.
    ASSERT_GT(ink.Colours.size(), 2u);
    EXPECT_TRUE(ink.Colours.count(red));
    for (int col : ink.Colours) {
        EXPECT_EQ(getg16(col), 0);
        // More red means less blue: each pixel is a mix of the two.
        EXPECT_NEAR(getr16(col) + getb16(col), 255, 16) << std::hex << col;
    }

    // With a text_mode background the text's box is filled first.
    clear_to_color(b, blue);
    SetTextMode(0);
    aatextout(b, f, "Rosy", 2, 2, red);
    // No letter of "Rosy" reaches the bottom left corner, so the pixel there shows the fill
    // itself.
    EXPECT_EQ(getpixel(b, 2, 2 + text_height(f) - 1), 0) << "box corner";
    EXPECT_EQ(getpixel(b, 2 + text_length(f, "Rosy"), 2), blue) << "just outside the box";
    destroy_bitmap(b);
    destroy_font(f);
}

TEST_F(AllegTtf, AlignsLeftCentreAndRightOnX)
{
    FONT* f = load_ttf_font(Sans, 20, 2);
    ASSERT_NE(f, nullptr);
    const char* text = "HHHH"; // H has small, even side bearings
    const int len = text_length(f, text), white = makecol16(255, 255, 255);
    typedef void (*Out)(BITMAP*, const FONT*, const char*, int, int, int);
    struct Case {
        const char* What;
        Out Fn;
        int BoxLeft; // where the text's advance box starts, for x = 150
    } cases[] = {
        {"left", aatextout, 150},
        {"centre", aatextout_center, 150 - len / 2},
        {"right", aatextout_right, 150 - len},
    };
    // With len 60 the right-aligned box covers columns 90 to 149, so the ink must start in 90 to
    // 94 and end in 145 to 149. The four spare pixels on either side allow for the side bearings
    // of H.
    for (const Case& c : cases) {
        BITMAP* b = create_bitmap_ex(16, 300, 40);
        clear_to_color(b, 0);
        SetTextMode(-1);
        c.Fn(b, f, text, 150, 4, white);
        Ink ink = InkOf(b, 0);
        EXPECT_GE(ink.MinX, c.BoxLeft) << c.What;
        EXPECT_LE(ink.MinX, c.BoxLeft + 4) << c.What;
        EXPECT_LE(ink.MaxX, c.BoxLeft + len - 1) << c.What;
        EXPECT_GE(ink.MaxX, c.BoxLeft + len - 5) << c.What;
        EXPECT_GE(ink.MinY, 4) << c.What;
        EXPECT_LT(ink.MaxY, 4 + text_height(f)) << c.What;
        destroy_bitmap(b);
    }
    destroy_font(f);
}

TEST_F(AllegTtf, PlainTextoutDrawsInOneColour)
{
    FONT* f = load_ttf_font(Sans, 20, 2);
    ASSERT_NE(f, nullptr);
    const int green = makecol16(0, 255, 0);
    BITMAP* b = create_bitmap_ex(16, 100, 40);
    clear_to_color(b, 0);
    textout_ex(b, f, "Ok", 3, 3, green, -1);
    Ink ink = InkOf(b, 0);
    EXPECT_EQ(ink.Colours, std::set<int>{green});
    EXPECT_GE(ink.MinX, 3);
    EXPECT_LE(ink.MaxX, 3 + text_length(f, "Ok"));
    destroy_bitmap(b);
    destroy_font(f);
}

TEST_F(AllegTtf, StaysInsideTheClipRectangleAndTheBitmap)
{
    FONT* f = load_ttf_font(Sans, 30, 2);
    ASSERT_NE(f, nullptr);
    const int white = makecol16(255, 255, 255);
    BITMAP* b = create_bitmap_ex(16, 60, 30);
    clear_to_color(b, 0);
    // Both corners belong to the clip: columns 10 to 39 and rows 5 to 24 may be drawn.
    set_clip_rect(b, 10, 5, 39, 24);
    SetTextMode(-1);
    // This text starts left of and above the bitmap, the next one ends right of it and runs below
    // it, so all four edges are crossed.
    aatextout(b, f, "WWWWWW", -20, -10, white);
    aatextout_right(b, f, "WWWWWW", 200, 20, white);
    Ink ink = InkOf(b, 0);
    EXPECT_FALSE(ink.Colours.empty());
    EXPECT_GE(ink.MinX, 10);
    EXPECT_LE(ink.MaxX, 39);
    EXPECT_GE(ink.MinY, 5);
    EXPECT_LE(ink.MaxY, 24);
    destroy_bitmap(b);
    destroy_font(f);
}

TEST_F(AllegTtf, EightBitTargetsGetTheColourIndexOnly)
{
    FONT* f = load_ttf_font(Sans, 20, 2);
    ASSERT_NE(f, nullptr);
    BITMAP* b = create_bitmap_ex(8, 100, 30);
    clear_to_color(b, 0);
    SetTextMode(-1);
    aatextout(b, f, "Sharp", 2, 2, 77);
    // Blending would have produced other palette indexes than 77 at the glyph edges.
    EXPECT_EQ(InkOf(b, 0).Colours, std::set<int>{77});
    destroy_bitmap(b);
    destroy_font(f);
}

TEST_F(AllegTtf, OtherFontsAreDrawnByTextout)
{
    BITMAP* a = create_bitmap_ex(16, 80, 12);
    BITMAP* b = create_bitmap_ex(16, 80, 12);
    clear_to_color(a, 0);
    clear_to_color(b, 0);
    SetTextMode(-1);
    // Allegro's built-in font is not a colour font, so this must take the textout_ex path. Text
    // mode -1 matches the -1 background passed below.
    aatextout(a, font, "abc", 1, 1, makecol16(255, 255, 0));
    textout_ex(b, font, "abc", 1, 1, makecol16(255, 255, 0), -1);
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 80; x++) ASSERT_EQ(getpixel(a, x, y), getpixel(b, x, y)) << x << "," << y;
    destroy_bitmap(a);
    destroy_bitmap(b);
}

} // namespace
