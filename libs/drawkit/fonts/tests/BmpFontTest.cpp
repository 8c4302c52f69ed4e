#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "FontTestEnv.h"
#include "Fonts.h"
#include "NVRAMImage.h"
#include "RADBitmap.h"

namespace {

using font_test::FontsDir;
using font_test::TestPalette;

constexpr int CELL_W = 10, CELL_H = 6;

// Glyphs of the test font: ink in columns 1..w (column 0 and row 0 stay
// empty), pixel value v + row - 1, so every glyph and row is told apart.
struct Glyph {
    int code, w, v;
};
const Glyph kGlyphs[] = {
    {'A', 4, 10},
    {'B', 3, 20},
    {'C', 5, 30},
    {',', 2, 50},
    {'0', 3, 40},
    {'1', 2, 40},
    {'2', 3, 40},
    {'3', 3, 40},
    {'4', 3, 40},
    {'5', 3, 40},
    {'6', 3, 40},
    {'7', 3, 40},
    {'8', 3, 40},
    {'9', 3, 40},
    {0x11A, 6, 5},
    {'i', 1, 15},
};

int GlyphPixel(int code, int x, int y)
{
    if (y == 0) return 0;
    if (code == 'L') return (x == 1 || (y == 5 && x >= 1 && x <= 4)) ? 60 : 0;
    if (code == 'T') return ((y == 1 && x >= 1 && x <= 4) || x == 2) ? 61 : 0;
    if (code == '_') return (y == 5 && x >= 1 && x <= 6) ? 62 : 0;
    for (const Glyph& g : kGlyphs)
        if (g.code == code) return (x >= 1 && x <= g.w) ? g.v + y - 1 : 0;
    return 0;
}

std::string FontPath(const char* name)
{
    return FontsDir() + "/" + name + ".flc";
}

void WriteTestFont(const char* name)
{
    ASSERT_TRUE(font_test::WriteFlc(FontPath(name), CELL_W, CELL_H, BMPFONT_SLOTS, GlyphPixel));
}

class BmpFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        NVRAMData.CurrentLanguage = 1;
        static bool written = false;
        if (!written) WriteTestFont("tfont");
        written = true;
        font = std::make_unique<BmpFont>(0, 0, nullptr, 214);
        char name[] = "tfont";
        font->LoadSmackedFont(name, nullptr, 0);
    }
    // The text bitmap of text; the caller frees it.
    RADBitmap* Make(const char* text, unsigned long language = 1, signed char spacing = 0)
    {
        return font->CreateSmackTextBmp(text, 0, 0, spacing, language, 0);
    }
    std::unique_ptr<BmpFont> font;
};

int Px(RADBitmap* b, int x, int y)
{
    return b->Bmp->line[y][x];
}

TEST_F(BmpFontTest, LoadsCellSizePaletteAndGlyphFrames)
{
    EXPECT_TRUE(font->Loaded());
    EXPECT_EQ(font->Height(), CELL_H);
    EXPECT_EQ(font->CellWidth, CELL_W);
    EXPECT_EQ(font->HalfCellWidth, CELL_W / 2);
    ASSERT_NE(font->Glyphs['A' - 1], nullptr);
    EXPECT_EQ(font->Glyphs['A' - 1]->Bmp->line[3][2], 12);
    EXPECT_EQ(font->Glyphs['D' - 1] != nullptr, true); // an empty frame is still a glyph until trimmed
    EXPECT_EQ(font->PaletteHolder->Pal[0].r + font->PaletteHolder->Pal[0].b, 0);
    EXPECT_EQ(font->PaletteHolder->Pal[12].b, TestPalette(12).b);
}

TEST_F(BmpFontTest, TextPixelsAreTheGlyphFramesSideBySide)
{
    RADBitmap* t = Make("AB");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Bmp->w, 7);
    EXPECT_EQ(t->Bmp->h, CELL_H);
    for (int y = 0; y < CELL_H; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Px(t, x, y), GlyphPixel('A', x + 1, y)) << x << "," << y;
        for (int x = 0; x < 3; ++x) EXPECT_EQ(Px(t, 4 + x, y), GlyphPixel('B', x + 1, y)) << x << "," << y;
    }
    freeframe(t);
}

TEST_F(BmpFontTest, SpacingAndBlanksMoveThePen)
{
    RADBitmap* t = Make("A B", 1, 2);
    // A (4) + 2, blank 10, B (3) + 2, plus |spacing| once more.
    EXPECT_EQ(t->Bmp->w, 4 + 2 + 10 + 3 + 2 + 2);
    EXPECT_EQ(Px(t, 16, 1), GlyphPixel('B', 1, 1));
    EXPECT_EQ(Px(t, 15, 1), 0);
    freeframe(t);
}

TEST_F(BmpFontTest, CodePageMappingPicksTheExtraGlyphs)
{
    RADBitmap* t = Make("\xC0", 0x80000); // Cyrillic capital A
    EXPECT_EQ(t->Bmp->w, 6);
    EXPECT_EQ(Px(t, 0, 1), 5);
    freeframe(t);
    t = Make("\xE0", 0x80000); // small a, no lower-case glyphs in this font: the capital
    EXPECT_EQ(Px(t, 0, 2), 6);
    freeframe(t);
}

TEST_F(BmpFontTest, MissingGlyphsAddNeitherWidthNorSpacing)
{
    RADBitmap* t = Make("AzB", 1, 1);
    EXPECT_EQ(t->Bmp->w, 4 + 1 + 3 + 1 + 1);
    freeframe(t);
    // A glyph whose ink is a single column is dropped when trimmed.
    font->FindSmackTextBmpSize("i", 0, 0, 0, 1, 0);
    EXPECT_EQ(font->LastWidth, 0);
    EXPECT_EQ(font->Glyphs['i' - 1], nullptr);
}

TEST_F(BmpFontTest, RestrictedCharacterListLoadsOnlyThoseGlyphs)
{
    BmpFont f(0, 0, nullptr, 0);
    char name[] = "tfont";
    char chars[] = "A\xC0";
    NVRAMData.CurrentLanguage = 0x80000;
    f.LoadSmackedFont(name, chars, 0);
    NVRAMData.CurrentLanguage = 1;
    EXPECT_NE(f.Glyphs['A' - 1], nullptr);
    EXPECT_NE(f.Glyphs[0x11A - 1], nullptr);
    EXPECT_EQ(f.Glyphs['B' - 1], nullptr);
    f.FindSmackTextBmpSize("AB", 0, 0, 0, 1, 0);
    EXPECT_EQ(f.LastWidth, 4);
}

TEST_F(BmpFontTest, ColourCodesRecolourUntilCodeSeven)
{
    RADBitmap* t = Make("\x03"
                        "AB\x07"
                        "C");
    ASSERT_EQ(t->Bmp->w, 4 + 3 + 5);
    // A and B use block 1 (values 64 + j), C the plain font values.
    EXPECT_EQ(Px(t, 0, 1), 64 + 10);
    EXPECT_EQ(Px(t, 4, 2), 64 + 21);
    EXPECT_EQ(Px(t, 7, 1), 30);
    // Block 1 holds the font colours with code 3's deltas (0, -255, -255) in quarters, kept in 4..63.
    const RGB base = TestPalette(10);
    EXPECT_EQ(t->Pal[64 + 10].r, std::max<int>(4, base.r));
    EXPECT_EQ(t->Pal[64 + 10].g, 4);
    EXPECT_EQ(t->Pal[64 + 10].b, 4);
    freeframe(t);
}

TEST_F(BmpFontTest, FourthDistinctCodeDrawsPlain)
{
    RADBitmap* t = Make("\x03"
                        "A\x04"
                        "A\x05"
                        "A\x06"
                        "A");
    EXPECT_EQ(Px(t, 0, 1), 64 + 10);
    EXPECT_EQ(Px(t, 4, 1), 128 + 10);
    EXPECT_EQ(Px(t, 8, 1), 192 + 10);
    EXPECT_EQ(Px(t, 12, 1), 10);
    // Each new block was written with its own deltas: code 4 is (-255, 0, -255).
    EXPECT_EQ(t->Pal[128 + 10].r, 4);
    EXPECT_EQ(t->Pal[128 + 10].g, TestPalette(10).g);
    freeframe(t);
}

TEST_F(BmpFontTest, CodeOutsideTheTableSwallowsTheNextCharacter)
{
    RADBitmap* t = Make("\x09"
                        "AB");
    EXPECT_EQ(Px(t, 0, 1), 20); // B drawn plain where A would have been
    freeframe(t);
    // With language -1 the byte is no code at all.
    t = Make("\x03"
             "A",
        0xFFFFFFFFUL);
    EXPECT_EQ(Px(t, 0, 1), 10);
    freeframe(t);
}

TEST_F(BmpFontTest, MonospacedCommaHasACellOfItsOwn)
{
    font->MonoSpaceOn(6);
    RADBitmap* t = Make("1,234");
    EXPECT_EQ(t->Bmp->w, 6 + (2 + 2) + 3 * 6);
    EXPECT_EQ(Px(t, 2, 1), 40); // '1' (2 wide) centred in its 6-pixel cell
    EXPECT_EQ(Px(t, 1, 1), 0);
    EXPECT_EQ(Px(t, 7, 1), 50);  // the comma in a cell of 2 + CommaAdj
    EXPECT_EQ(Px(t, 11, 1), 40); // '2' centred in the next cell
    freeframe(t);
    font->MonoSpaceOff();
    EXPECT_EQ(font->SpaceWidth, 10);
}

// Kerning pulls a letter into the room the one before leaves, a clear pixel
// from its letters and by a third of the narrower at most: the underline
// under T's bar, a column clear of its stem; T's stem never onto L's foot.
TEST_F(BmpFontTest, KerningPullsLettersTogetherButNotAfterABlank)
{
    RADBitmap* plain = Make("T_");
    EXPECT_EQ(plain->Bmp->w, 10);
    freeframe(plain);
    font->SmackKernOn();
    RADBitmap* kerned = Make("T_");
    EXPECT_EQ(kerned->Bmp->w, 9);
    EXPECT_EQ(Px(kerned, 1, 5), 61); // T's stem
    EXPECT_EQ(Px(kerned, 2, 5), 0);  // the clear pixel
    EXPECT_EQ(Px(kerned, 3, 5), 62); // the underline under the bar
    freeframe(kerned);
    RADBitmap* apart = Make("LT");
    EXPECT_EQ(apart->Bmp->w, 8);
    EXPECT_EQ(Px(apart, 3, 5), 60); // L's foot whole
    EXPECT_EQ(Px(apart, 4, 5), 0);
    EXPECT_EQ(Px(apart, 5, 5), 61); // T's stem a pixel clear of it
    freeframe(apart);
    RADBitmap* words = Make("A B");
    EXPECT_EQ(Px(words, 14, 1), GlyphPixel('B', 1, 1));
    EXPECT_EQ(Px(words, 13, 1), 0);
    freeframe(words);
}

TEST_F(BmpFontTest, StringLengthAnswersOnlyForTheLastText)
{
    const char* text = "ABC";
    RADBitmap* t = Make(text);
    EXPECT_EQ(font->StringLength(text), t->Bmp->w);
    freeframe(t);
    char other[] = "ABC";
    testing::internal::CaptureStdout();
    EXPECT_EQ(font->StringLength(other), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
        "ERROR: getting BmpFont::StringLength for string that hasn't been sized yet (text=ABC, ctxt=ABC)\n");
}

TEST_F(BmpFontTest, ChangedTextInTheSameBufferIsNotTheSizedOne)
{
    char buffer[] = "ABC";
    RADBitmap* t = Make(buffer);
    EXPECT_EQ(font->StringLength(buffer), t->Bmp->w);
    freeframe(t);
    buffer[2] = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(font->StringLength(buffer), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("hasn't been sized yet"), std::string::npos);
}

TEST_F(BmpFontTest, SizingClipsToTheBoxAndJustifies)
{
    EXPECT_EQ(font->FindSmackedFontStringSize("AB", 100, 0, 50, 0, 0, 1, 0), 7);
    EXPECT_EQ(font->LastX, 100);
    font->SetJustify(1, 0);
    font->FindSmackedFontStringSize("AB", 100, 0, 50, 0, 0, 1, 0);
    EXPECT_EQ(font->LastX, 143);
    font->SetJustify(2, 0);
    font->FindSmackedFontStringSize("AB", 100, 0, 50, 0, 0, 1, 0);
    EXPECT_EQ(font->LastX, 121);
    EXPECT_EQ(font->FindSmackedFontStringSize("ABC", 0, 0, 5, 0, 0, 1, 0), 5);
}

TEST(BmpFontUnloaded, DrawsABlankTwentyPixelBitmap)
{
    BmpFont f(0, 0, nullptr, 0);
    RADBitmap* t = f.CreateSmackTextBmp("AB", 0, 0, 0, 1, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Bmp->w, 20);
    EXPECT_EQ(t->Bmp->h, 20);
    freeframe(t);
    f.FindSmackTextBmpSize("xyz", 0, 0, 0, 1, 0);
    EXPECT_EQ(f.LastWidth, 20);
    char name[] = "no-such-font";
    testing::internal::CaptureStdout();
    f.LoadSmackedFont(name, nullptr, 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("does not exist"), std::string::npos);
    EXPECT_FALSE(f.Loaded());
}

TEST_F(BmpFontTest, DisplayWithFontMakesAJustifiedSixteenBitBitmap)
{
    font->SetJustify(2, 0);
    Bitmap* b = font->DisplayWithSmackedFont("AB", 5, 0, 21, 0, 0, 1, 0, 0);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->AllegBmp, nullptr);
    EXPECT_EQ(b->Width, 21);
    EXPECT_EQ(font->LastX, 5 + 7);
    EXPECT_EQ(getpixel(b->AllegBmp, 6, 1), 0);
    const RGB c = TestPalette(10);
    EXPECT_EQ(getpixel(b->AllegBmp, 7, 1),
        (((c.r * 255 / 63) >> 3) << 11) | (((c.g * 255 / 63) >> 2) << 5) | ((c.b * 255 / 63) >> 3));
    delete b;
}

TEST_F(BmpFontTest, TextBoxesOfBitmapRenderThroughTheFont)
{
    Bitmap b(0, 0, 1, nullptr, 16);
    b.CreateSmackTextBox("ABC", font.get(), 0, 0, 0, 1);
    EXPECT_EQ(b.Width, 12);
    EXPECT_EQ(b.Height, CELL_H);
}

TEST_F(BmpFontTest, ScoreIsRightAlignedInDigitCells)
{
    BITMAP* s = font_test::Screen();
    clear_to_color(s, 0);
    font->DisplaySmackScore(1234567, 100, 50, 60, 0, 0);
    // 7 digit cells of 3 + 2 and two commas of 2 + 2, against the right edge
    // of 100..159: each digit centred with a clear column on each side.
    EXPECT_EQ(getpixel(s, 159, 51), 0);
    EXPECT_NE(getpixel(s, 158, 51), 0);
    EXPECT_EQ(getpixel(s, 160 - 43, 51), 0);
    EXPECT_NE(getpixel(s, 160 - 42, 51), 0);
    EXPECT_EQ(font->MonoWidth, 0); // proportional again afterwards
    EXPECT_EQ(font->Justify, 0);
}

TEST_F(BmpFontTest, MonoSpaceSavesAndRestoresSpacingAndKerning)
{
    font->SmackKernOn();
    font->SetCharSpacing(7);
    font->MonoSpaceOn(9);
    EXPECT_EQ(font->CharSpacing(), 9);
    EXPECT_FALSE(font->UsingKerning());
    font->MonoSpaceOn(9); // same width: nothing saved over
    font->MonoSpaceOff();
    EXPECT_EQ(font->CharSpacing(), 7);
    EXPECT_TRUE(font->UsingKerning());
    font->SetColorEffect(1, 2, 3, 4);
    font->ResetOptions();
    EXPECT_FALSE(font->HasColorEffect());
    EXPECT_EQ(font->CharSpacing(), 10);
    EXPECT_TRUE(font->UsingKerning());
}

TEST(BmpFontDamaged, TruncatedFilesNeverCrash)
{
    font_test::WriteFlc(FontPath("whole"), CELL_W, CELL_H, BMPFONT_SLOTS, GlyphPixel);
    std::ifstream in(FontPath("whole"), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 1000u);
    for (size_t cut : {size_t(0), size_t(10), size_t(128), size_t(200), bytes.size() / 3, bytes.size() - 7}) {
        {
            std::ofstream out(FontPath("cut"), std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(cut));
        }
        BmpFont f(0, 0, nullptr, 0);
        char name[] = "cut";
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        f.LoadSmackedFont(name, nullptr, 0);
        RADBitmap* t = f.CreateSmackTextBmp("ABC", 0, 0, 0, 1, 0);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        ASSERT_NE(t, nullptr) << cut;
        EXPECT_GT(t->Bmp->w, 0);
        freeframe(t);
    }
}

} // namespace
