#include <allegro.h>
#include <gtest/gtest.h>

#include <string>

#include "Bitmap.h"
#include "Fonts.h"
#include "NVRAMImage.h"

namespace {

// A bitmap font that renders every text as a 3 x 2 picture with one white
// pixel in its corner, and records what it was asked for.
class StandInFont : public BmpFont {
public:
    StandInFont() : BmpFont(6, 10, nullptr, 0) { }
    Bitmap* DisplayWithSmackedFont(const char* text, int, int, unsigned short, unsigned short, signed char,
        unsigned long language, unsigned char, unsigned char) override
    {
        renderedLanguage = language;
        if (!text || !*text) return nullptr;
        Bitmap* b = new Bitmap(3, 2, 1, nullptr, 16);
        clear_to_color(b->AllegBmp, 0);
        putpixel(b->AllegBmp, 2, 1, 0xFFFF);
        return b;
    }
    unsigned long renderedLanguage = 0;
};

TEST(BitmapText, TextBoxesCopyTheRenderedTextOpaque)
{
    StandInFont font;

    NVRAMData.CurrentLanguage = 4;
    Bitmap box(0, 0, 1, nullptr, 16);
    box.CreateSmackTextBox("hi", &font, 0, 0, 0, static_cast<unsigned long>(-1));
    EXPECT_EQ(font.renderedLanguage, 4u);
    EXPECT_EQ(box.Width, 3); // the rendered size when no box size is given
    EXPECT_EQ(box.GetPixel(2, 1), 0xFFFF);

    box.CreateSmackTextBox("hi", &font, 0, 8, 5, 1);
    EXPECT_EQ(box.Width, 8);
    EXPECT_EQ(box.Height, 5);
    EXPECT_EQ(box.GetPixel(7, 4), 0);

    testing::internal::CaptureStdout();
    box.CreateSmackTextBox("", &font, 0, 8, 5, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: font->DisplayWithSmackedFont failed\n");

    // The font's own effect is back afterwards.
    font.SetColorEffect(7, 0, 0, 2);
    box.CreateColoredSmackTextBox(const_cast<char*>("hi"), &font, 0, 8, 5, -255, 0, 0, 4);
    short r = 0, g = 0, b = 0;
    unsigned char e = 0;
    font.GetColorEffect(r, g, b, e);
    EXPECT_TRUE(font.HasColorEffect());
    EXPECT_EQ(r, 7);
    EXPECT_EQ(e, 2);
    font.SetColorEffectOff();
    box.CreateColoredSmackTextBox(const_cast<char*>("hi"), &font, 0, 8, 5, -255, 0, 0, 4);
    EXPECT_FALSE(font.HasColorEffect());
}

} // namespace
