// Captions: markup, colours, justification, copies and when they render.
#include <allegro.h>

#include <cstring>
#include <string>

#include "Fonts.h"
#include "Graphics.h"
#include "SpriteTestWorld.h"
#include "SpriteText.h"
#include "kglob.h"

namespace sprite_test {
namespace {

using Captions = SpriteWorld;

struct MarkupCase {
    unsigned char style;
    const char* expected;
};

// The style is a set of bits: 8 is bold, 16 is italic and 24 is both. The tags become part of Text
// itself, and a caption made from a font name leaves Font null.
TEST_F(Captions, StyleWrapsTheTextInMarkupItalicOutermost)
{
    const MarkupCase cases[] = {
        {0, "Play"},
        {8, "<b>Play</b>"},
        {16, "<i>Play</i>"},
        {24, "<i><b>Play</b></i>"},
    };
    for (const MarkupCase& c : cases) {
        String s("default", 24, "Play", 0, 0, 0, 0, 0, 0, 0, c.style);
        EXPECT_STREQ(s.Text, c.expected) << int(c.style);
        EXPECT_EQ(s.Font, nullptr);
    }
}

TEST_F(Captions, FontNameIsCutToItsField)
{
    std::string longName(80, 'f');
    String s(longName.c_str(), 24, "x", 0, 0, 0, 0, 0, 0, 0, 0);
    // Of 80 characters 51 remain, and strlen stopping there shows that the shortened name still
    // ends in a terminator.
    EXPECT_EQ(std::strlen(s.FontName), 51u);
}

TEST_F(Captions, CopyKeepsEverythingAndAddsNoSecondMarkup)
{
    String s("default", 30, "Go", 4, 3, -10, -20, -30, 7, 0, 8);
    String* c = s.Copy();
    EXPECT_STREQ(c->Text, "<b>Go</b>");
    // The copied text already carries its tags, so the copy's style is cleared; keeping 8 would
    // ask for bold a second time.
    EXPECT_EQ(c->Style, 0);
    EXPECT_STREQ(c->FontName, "default");
    EXPECT_EQ(c->PointSize, 30);
    EXPECT_EQ(c->Justify, 4);
    EXPECT_EQ(c->Spacing, 3);
    EXPECT_EQ(c->ColourG, -20);
    EXPECT_EQ(c->Effect, 7);
    // The two captions must not share a buffer, because the copy is deleted while the first is
    // still alive.
    EXPECT_NE(c->Text, s.Text);
    delete c;
}

TEST_F(Captions, OverlongTextIsCutBeforeTranslation)
{
    std::string text(1500, 'a');
    // The constructor reports the cut on standard output, so the capture has to be in place before
    // the caption is built.
    testing::internal::CaptureStdout();
    String s("default", 24, text.c_str(), 0, 0, 0, 0, 0, 0, 1, 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("stack overflow in sprite, String::String\n"), std::string::npos);
    EXPECT_LE(std::strlen(s.Text), 999u);
}

TEST_F(Captions, ColourOffsetsAreClampedStoredBackAndDrawn)
{
    Sprite s(nullptr, SF_ONSCREEN);
    s.SetSize(200, 60);
    // Offsets are taken from white and limited to -255..0: -300 becomes -255, 10 becomes 0 and
    // -128 stays. The drawn colour is therefore 255 - 255 = 0 red, 255 green and 255 - 128 = 127
    // blue. The limited values are checked after Draw, which is when the caption renders.
    String* text = new String("default", 40, "MMMM", 4, 0, -300, 10, -128, 0, 0, 0);
    s.AssignString(text);
    Draw();
    EXPECT_EQ(text->ColourR, -255);
    EXPECT_EQ(text->ColourG, 0);
    EXPECT_EQ(text->ColourB, -128);
    ASSERT_NE(s.Bmp, nullptr);
    const uint16_t want = (63 << 5) | (127 >> 3); // (0, 255, 127) in 5-6-5
    int exact = 0, red = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) {
            exact += Pixel(x, y) == want;
            red += (Pixel(x, y) >> 11) != 0;
        }
    // One exact match is enough, since glyph edges may be blended with the background; red has to
    // be absent from every pixel, edges included.
    EXPECT_GT(exact, 0);
    EXPECT_EQ(red, 0);
}

TEST_F(Captions, TextWaitsWhileTheSpriteShowsABitmapAndNeedsASize)
{
    Bitmap* pic = Solid(5, 5, 0xFFFF);
    Sprite s(pic, SF_ONSCREEN);
    s.SetSize(100, 30);
    s.AssignString(new String("default", 20, "Hi", 0, 0, 0, 0, 0, 0, 0, 0));
    Draw();
    EXPECT_EQ(s.Bmp, pic);
    EXPECT_EQ(s.TextBmp, nullptr);
    // Taking the picture away lets the waiting caption render at the next Draw, and the sprite
    // then shows its own text bitmap.
    s.SetBmp(nullptr, 0);
    Draw();
    EXPECT_NE(s.Bmp, nullptr);
    EXPECT_EQ(s.Bmp, s.TextBmp);

    // The two rounds try 0 x 30 and 100 x 0, so a single missing dimension is enough to prevent
    // rendering.
    for (int w : {0, 100}) {
        Sprite z(nullptr, SF_ONSCREEN);
        z.SetSize(w, w ? 0 : 30);
        z.AssignString(new String("default", 20, "Hi", 0, 0, 0, 0, 0, 0, 0, 0));
        Draw();
        EXPECT_EQ(z.Bmp, nullptr);
    }
    // Here the size is valid and the text is empty, which also yields no bitmap.
    Sprite empty(nullptr, SF_ONSCREEN);
    empty.SetSize(100, 30);
    empty.AssignString(new String("default", 20, "", 0, 0, 0, 0, 0, 0, 0, 0));
    Draw();
    EXPECT_EQ(empty.Bmp, nullptr);
}

// A stand-in bitmap font: every character 6 pixels wide, 10 high, drawn
// as a white box.
class StandInFont : public BmpFont {
public:
    StandInFont() : BmpFont(6, 10, &KGlob.Video, 0) { }
    int StringLength(const char* text) const override { return 6 * static_cast<int>(std::strlen(text)); }
    int Height() const override { return 10; }
    // The text and the placement arguments are ignored and a bitmap of the requested size is
    // filled, so the tests check placement through the sprite's offsets, not through pixels.
    Bitmap* DisplayWithSmackedFont(const char*, int, int, unsigned short w, unsigned short h, signed char,
        unsigned long, unsigned char, unsigned char) override
    {
        Bitmap* b = new Bitmap(w, h, 1, &KGlob.Video, 16);
        clear_to_color(b->AllegBmp, 0xFFFF);
        return b;
    }
};

// The sprite's size comes in as w and h; offX and offY are the offsets expected after rendering.
struct JustifyCase {
    const char* text;
    int justify;
    float w, h;
    float offX, offY;
};

// Justify is read as bits: 4 centres, 2 aligns right, and 6 sets both. Vertically the text is
// centred in each case, (30 - 10) / 2 = 10. The last text is 17 x 6 = 102 wide in a sprite of 100
// x 8, where centring would give -1 both ways; the offsets stop at 0 instead.
TEST_F(Captions, BitmapFontCaptionIsPlacedByItsJustification)
{
    StandInFont standIn;
    BmpFont* font = &standIn;

    const JustifyCase cases[] = {
        {"abcd", 4, 100, 30, 38, 10},                              // centred: (100 - 24) / 2
        {"abcd", 2, 100, 30, 76, 10},                              // right: 100 - 24
        {"abcd", 0, 100, 30, 0, 10}, {"abcd", 6, 100, 30, 38, 10}, // centre wins over right
        {"abcdefghijklmnopq", 4, 100, 8, 0, 0},                    // wider and higher than the sprite
    };
    for (const JustifyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " justify " << c.justify);
        Sprite s(nullptr, SF_ONSCREEN);
        s.W = c.w;
        s.H = c.h;
        String* text = new String(font, c.text, c.justify, 0, 0, 0, 0, 0, 0);
        EXPECT_EQ(text->Font, font);
        EXPECT_STREQ(text->Text, c.text); // no markup for bitmap fonts
        s.AssignString(text);
        // Called directly, so the caption renders without a frame or a Draw.
        s.ProcessAssignedString();
        ASSERT_NE(s.Bmp, nullptr);
        EXPECT_EQ(s.Bmp->Width, static_cast<int>(c.w));
        EXPECT_FLOAT_EQ(s.OffX, c.offX);
        EXPECT_FLOAT_EQ(s.OffY, c.offY);
        String* copy = text->Copy();
        EXPECT_EQ(copy->Font, font);
        EXPECT_STREQ(copy->Text, c.text);
        delete copy;
    }
}

TEST_F(Captions, ClearingTheCacheResetsTheSharedFontsOptions)
{
    StandInFont standIn;
    BmpFont* saved = KGraphics::Fonts[0];
    KGraphics::Fonts[0] = &standIn;
    standIn.SetJustify(2, 0);
    standIn.SetColorEffect(1, 2, 3, 4);
    KGlob.Video.ClearCache();
    EXPECT_EQ(standIn.Justify, 0);
    EXPECT_FALSE(standIn.HasColorEffect());
    // The shared table must get its old font back before standIn goes out of scope, or it would
    // keep a pointer to a dead object. The checks above use EXPECT, which does not return early,
    // so this line is reached even when they fail.
    KGraphics::Fonts[0] = saved;
}

} // namespace
} // namespace sprite_test
