/*
 * Checks Bitmap by building tiny pictures, drawing or changing them, and comparing exact 16-bit
 * pixels on the test screen, in off-screen buffers or in the bitmap itself. The fixture gives each
 * test a black screen, no open buffer and default engine settings, since these live in globals
 * that outlast a test. Tests that use the compositor first lend it a local memory pool through
 * DGMem and DGSize, then call DGAInitGraph. They must clear the sprites and reset those globals
 * before the pool goes out of scope.
 */
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "Bitmap.h"
#include "Compositor.h"
#include "GraphicsTestEnv.h"
#include "VideoClass.h"
#include "NVRAMImage.h"
#include "ProgramReport.h"
#include "ReportLog.h"
#include "kglob.h"

namespace {

// Packs 8-bit channels into 5, 6 and 5 bits by dropping the low ones, so nearby values can compare
// equal. C565(200, 8, 8) holds 25, 2 and 1, which is 0xC841.
uint16_t C565(int r, int g, int b)
{
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// A picture from rows of 16-bit values.
std::unique_ptr<Bitmap> Picture(const std::vector<std::vector<uint16_t>>& rows, bool trans = true)
{
    // The width comes from the first row, so rows must not be empty and the rows should have equal
    // length.
    auto b = std::make_unique<Bitmap>(
        static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), trans ? 1 : 0, nullptr, 16);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) putpixel(b->AllegBmp, int(x), int(y), rows[y][x]);
    return b;
}

class BitmapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KGlob.Video.ClearAll();
        // Puts the target back on the screen even if the previous user of the shared video object
        // left a buffer open.
        KGlob.Video.CloseVB();
        KGlob.Video.AntiAliasScale = 0;
        KGlob.EngineMode = 0;
        clear_to_color(graphics_test::Screen(), 0);
    }
    void TearDown() override
    {
        KGlob.Video.ClearAll();
        KGlob.Video.CloseVB();
    }
    // A point off the screen reads as 0xFFFF, because getpixel returns -1 there; keep coordinates
    // inside when white is the expected value.
    static uint16_t ScreenPx(int x, int y) { return static_cast<uint16_t>(getpixel(graphics_test::Screen(), x, y)); }
};

} // namespace

TEST_F(BitmapTest, SetDimKeepsOrReplacesTheSurface)
{
    Bitmap empty(0, 0, 1, nullptr, 16);
    EXPECT_EQ(empty.AllegBmp, nullptr);
    empty.SetDim(0, 5);
    EXPECT_EQ(empty.AllegBmp, nullptr);
    EXPECT_EQ(empty.Video, &KGlob.Video); // whatever the caller passes

    Bitmap b(4, 3, 0, nullptr, 16);
    // The marker pixel shows that asking for the same size keeps the surface and its contents.
    putpixel(b.AllegBmp, 1, 1, 0x1234);
    b.SetDim(4, 3);
    EXPECT_EQ(b.GetPixel(1, 1), 0x1234);
    b.SetDim(5, 3);
    EXPECT_EQ(b.Width, 5);
    EXPECT_EQ(b.AllegBmp->w, 5);
    b.SetDim(-3, 100000); // refused, never wraps
    EXPECT_EQ(b.Width, 5);
}

TEST_F(BitmapTest, TransparentDrawSkipsColourZeroNotMagenta)
{
    // 0xF81F is the colour Allegro's own sprite routines skip at 16 bits, so this row tells a
    // zero-keyed draw from a magenta-keyed one.
    auto p = Picture({{0x0000, 0xF81F, 0x07E0}});
    clear_to_color(graphics_test::Screen(), 0x001F);
    EXPECT_EQ(p->Display(10, 10), 1);
    EXPECT_EQ(ScreenPx(10, 10), 0x001F);
    EXPECT_EQ(ScreenPx(11, 10), 0xF81F);
    EXPECT_EQ(ScreenPx(12, 10), 0x07E0);

    // Without transparency the zero pixel must overwrite the blue background that survived the
    // first draw.
    p->SetTrans(0);
    p->Display(10, 10);
    EXPECT_EQ(ScreenPx(10, 10), 0x0000);
}

TEST_F(BitmapTest, ScaledWithZeroWidthDrawsNothing)
{
    auto p = Picture({{0xFFFF}});
    p->SetScale(0, 5);
    EXPECT_EQ(p->Display(0, 0), 0);
    EXPECT_EQ(ScreenPx(0, 0), 0);
    // One pixel scaled to 3 x 2 covers x 0..2 and y 0..1, so (2, 1) is the last pixel inside and
    // (3, 1) the first one outside.
    p->SetScale(3, 2);
    EXPECT_EQ(p->Display(0, 0), 1);
    EXPECT_EQ(ScreenPx(2, 1), 0xFFFF);
    EXPECT_EQ(ScreenPx(3, 1), 0);
}

TEST_F(BitmapTest, NoDataToDisplay)
{
    Bitmap b(0, 0, 1, nullptr, 16);
    testing::internal::CaptureStdout();
    EXPECT_EQ(b.Display(0, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Bitmap::Display: no data to display\n");
}

TEST_F(BitmapTest, MirroredCoversTheSameRectangle)
{
    auto p = Picture({{0xF800, 0x0000, 0x001F}});
    p->SetFlip(1);
    // The mirrored picture still occupies x 100..102: the ends swap places, but the position does
    // not shift.
    p->Display(100, 0);
    EXPECT_EQ(ScreenPx(100, 0), 0x001F);
    EXPECT_EQ(ScreenPx(102, 0), 0xF800);
}

TEST_F(BitmapTest, FadeBlendsAndStoredImageNeverChanges)
{
    auto p = Picture({{C565(248, 248, 248), 0}});
    p->Fade = 128; // opacity 127
    p->Display(0, 0);
    const uint16_t px = ScreenPx(0, 0);
    // Opacity 127 over black gives 248 * 127 / 255 = 123. The tolerance of 8 is one step of a
    // 5-bit channel.
    EXPECT_NEAR((px >> 11) << 3, 248 * 127 / 255, 8);
    EXPECT_EQ(ScreenPx(1, 0), 0);
    EXPECT_EQ(p->GetPixel(0, 0), C565(248, 248, 248));
}

TEST_F(BitmapTest, EffectsOnTheDrawnCopy)
{
    struct Case {
        uint8_t effect;
        uint16_t target, pixel, expected;
    };
    // Brighten adds picture and target with a cap: red 25 + 12 in 5-bit units stops at 31, or 248.
    // Darken subtracts the picture from the target: red 25 - 12 = 13, or 104, and blue stops at 0.
    // Colorize adds the offsets 40, -40 and 0 to 128, and grey takes the mean, 240 / 3 = 80.
    const Case cases[] = {
        {BME_BRIGHTEN, C565(200, 8, 8), C565(100, 8, 0), C565(248, 16, 8)},
        {BME_DARKEN, C565(200, 8, 8), C565(100, 8, 16), C565(104, 0, 0)},
        {BME_COLORIZE, 0, C565(128, 128, 128), C565(168, 88, 128)},
        {BME_GREY, 0, C565(240, 0, 0), C565(80, 80, 80)},
    };
    for (const Case& c : cases) {
        clear_to_color(graphics_test::Screen(), c.target);
        auto p = Picture({{c.pixel}});
        // The same offsets are passed for every effect, so the expected values also show that only
        // BME_COLORIZE uses them.
        p->SetColorEffect(40, -40, 0, c.effect);
        p->Display(0, 0);
        EXPECT_EQ(ScreenPx(0, 0), c.expected) << int(c.effect);
        EXPECT_EQ(p->GetPixel(0, 0), c.pixel) << int(c.effect);
    }
}

TEST_F(BitmapTest, EffectResultsNeverBecomeTransparent)
{
    // Target and picture have the same colour, so darkening would give exactly 0, the transparent
    // value; the result must be 1 instead.
    clear_to_color(graphics_test::Screen(), C565(8, 4, 8));
    auto p = Picture({{C565(8, 4, 8)}});
    p->SetEffect(BME_DARKEN);
    p->Display(0, 0);
    EXPECT_EQ(ScreenPx(0, 0), 1);
}

TEST_F(BitmapTest, PermanentEffects)
{
    auto p = Picture({{0xFFFF, 0x0000, C565(250, 0, 100)}});
    p->Colorize(10, -10, 200);
    // White reads back with green 252, so -10 gives 242, while red and blue are held at 255.
    EXPECT_EQ(p->GetPixel(0, 0), C565(255, 242, 255));
    EXPECT_EQ(p->GetPixel(1, 0), 0); // zero pixels stay
    EXPECT_EQ(p->GetPixel(2, 0), C565(255, 0, 255));

    auto g = Picture({{0xFFFF, 0x0000}});
    g->GreyBmp();
    EXPECT_EQ(g->GetPixel(0, 0), (17 << 11) | (35 << 5) | 17);
    // Unlike Colorize, GreyBmp does change zero pixels: 0x1082 has channels 2, 4 and 2, so such a
    // pixel is no longer transparent.
    EXPECT_EQ(g->GetPixel(1, 0), 0x1082);
}

TEST_F(BitmapTest, ReplaceTransMakesBlackDrawable)
{
    auto p = Picture({{0x0000, 0x0001, 0x0020, 0x0800, 0x0002, 0x0821}});
    p->ReplaceTrans(false);
    // Pixels whose channels are all 0 or 1 become 0x0841. 0x0002 has a blue of 2 and is left as it
    // is.
    const uint16_t want[] = {0x0841, 0x0841, 0x0841, 0x0841, 0x0002, 0x0841};
    for (int x = 0; x < 6; ++x) EXPECT_EQ(p->GetPixel(x, 0), want[x]) << x;
}

TEST_F(BitmapTest, CropFlags)
{
    // 5 x 4: blank top row and blank left column; content at x 1..3, y 1..2.
    std::vector<std::vector<uint16_t>> rows = {{0, 0, 0, 0, 0}, {0, 1, 0, 1, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0, 0}};
    struct Case {
        uint8_t flags;
        int w, h, firstPixelAt; // x of the first pixel on row 0 of the result
    };
    // With flags 0 all four blank edges go, leaving 3 x 2. Flag 1 keeps the full width and flag 2
    // the full height; 4 keeps only the left margin, 8 only the right, and 16 with 32 together
    // keep top and bottom. A firstPixelAt of -1 skips the pixel check, as row 0 of that result is
    // blank.
    for (const Case& c : {Case{0, 3, 2, 0}, Case{1, 5, 2, 1}, Case{16 | 32, 3, 4, -1}, Case{4, 4, 2, 1},
             Case{8, 4, 2, 0}, Case{2, 3, 4, -1}}) {
        auto p = Picture(rows);
        Bitmap dst(0, 0, 1, nullptr, 16);
        p->Crop(&dst, c.flags);
        EXPECT_EQ(dst.Width, c.w) << int(c.flags);
        EXPECT_EQ(dst.Height, c.h) << int(c.flags);
        if (c.firstPixelAt >= 0) {
            EXPECT_EQ(dst.GetPixel(c.firstPixelAt, 0), 1) << int(c.flags);
        }
    }
    // With no content there is nothing to crop to, and the size must stay as it was instead of
    // shrinking to zero. A null destination means the picture crops itself.
    auto blank = Picture({{0, 0}, {0, 0}});
    blank->Crop(nullptr, 0);
    EXPECT_EQ(blank->Width, 2);
    EXPECT_EQ(blank->Height, 2);
    auto self = Picture(rows);
    self->Crop(nullptr, 0);
    EXPECT_EQ(self->Width, 3);
    EXPECT_EQ(self->GetPixel(0, 0), 1);
}

TEST_F(BitmapTest, ScaleCapsUnlessEnlarging)
{
    auto p = Picture({{1, 2}, {3, 4}});
    Bitmap dst(0, 0, 0, nullptr, 16);
    // With a last argument of 0 the 2 x 2 picture is not enlarged. With 1 it grows to the
    // requested 8 x 6, and its last pixel still comes from the bottom right corner.
    p->ScaleInto(&dst, 8, 8, 0);
    EXPECT_EQ(dst.Width, 2);
    p->ScaleInto(&dst, 8, 6, 1);
    EXPECT_EQ(dst.Width, 8);
    EXPECT_EQ(dst.Height, 6);
    EXPECT_EQ(dst.GetPixel(7, 5), 4);
    // Shrinking needs no flag, and here the bitmap replaces its own surface.
    p->Scale(1, 1, 0);
    EXPECT_EQ(p->Width, 1);
    EXPECT_EQ(p->AllegBmp->w, 1);
}

TEST_F(BitmapTest, CopyToBitmapSkipsZeroWhenTransparent)
{
    auto src = Picture({{0, 7}});
    Bitmap dst(2, 1, 0, nullptr, 16);
    // A non-zero fill makes a skipped pixel, still 9, differ from a copied zero.
    clear_to_color(dst.AllegBmp, 9);
    src->CopyToBitmap(&dst, 0, 0, 2, 1, 0, 0);
    EXPECT_EQ(dst.GetPixel(0, 0), 9);
    EXPECT_EQ(dst.GetPixel(1, 0), 7);
    // A destination without a surface takes its size from the copied area.
    Bitmap fresh(0, 0, 0, nullptr, 16);
    src->CopyToBitmap(&fresh, 0, 0, 2, 1, 0, 0);
    EXPECT_EQ(fresh.Width, 2);
}

TEST_F(BitmapTest, CopyFromScreenAndVB)
{
    putpixel(graphics_test::Screen(), 50, 60, 0x4321);
    Bitmap b(2, 2, 0, nullptr, 16);
    // The copy starts at (49, 59), so the marked pixel (50, 60) lands on (1, 1).
    b.CopyFromScreen(49, 59);
    EXPECT_EQ(b.GetPixel(1, 1), 0x4321);
    short n = KGlob.Video.CreateVB(10, 10);
    putpixel(KGlob.Video.VBBitmap[n], 3, 3, 0x5555);
    // CreateVB left its buffer selected. Closing it first makes the later GetVB check meaningful,
    // as CopyFromVB must return to the screen.
    KGlob.Video.CloseVB();
    b.CopyFromVB(2, 2, n);
    EXPECT_EQ(b.GetPixel(1, 1), 0x5555);
    EXPECT_EQ(KGlob.Video.GetVB(), -1); // restored
}

TEST_F(BitmapTest, CompressedDrawFreesTheSurfaceAndHonoursTransparency)
{
    // The buffer is current from here on, so the Display calls below draw into it and not on the
    // screen.
    short n = KGlob.Video.CreateVB(16, 16);
    for (bool trans : {true, false}) {
        clear_to_color(KGlob.Video.VBBitmap[n], 0x07E0);
        auto p = Picture({{0, 0xF800}, {0x001F, 0}}, trans);
        // With false the surface is kept next to CData, which lets the first Display below draw
        // from it; true drops it at once.
        p->Compress(false);
        ASSERT_NE(p->CData, nullptr);
        ASSERT_NE(p->AllegBmp, nullptr);
        EXPECT_EQ(p->Display(2, 2), 1);  // from the surface
        EXPECT_EQ(p->AllegBmp, nullptr); // gone after one draw
        clear_to_color(KGlob.Video.VBBitmap[n], 0x07E0);
        EXPECT_EQ(p->Display(4, 4), 1); // straight from CData into the buffer
        BITMAP* vb = KGlob.Video.VBBitmap[n];
        EXPECT_EQ(getpixel(vb, 5, 4), 0xF800) << trans;
        EXPECT_EQ(getpixel(vb, 4, 5), 0x001F) << trans;
        // This is the picture's zero pixel: the green fill shows through when transparent, and
        // black is written when not.
        EXPECT_EQ(getpixel(vb, 4, 4), trans ? 0x07E0 : 0x0000) << trans;
        EXPECT_EQ(p->AllegBmp, nullptr);
    }
}

TEST_F(BitmapTest, CompressedDrawOnTheScreen)
{
    auto p = Picture({{0, 0xF800}});
    p->Compress(true);
    EXPECT_EQ(p->AllegBmp, nullptr);
    clear_to_color(graphics_test::Screen(), 0x07E0);
    EXPECT_EQ(p->Display(0, 0), 1);
    EXPECT_EQ(ScreenPx(0, 0), 0x07E0);
    EXPECT_EQ(ScreenPx(1, 0), 0xF800);
    EXPECT_EQ(p->AllegBmp, nullptr);
    // Drawing from CData did not bring the surface back; DeCompress rebuilds it from the same
    // data.
    p->DeCompress();
    ASSERT_NE(p->AllegBmp, nullptr);
    EXPECT_EQ(p->GetPixel(1, 0), 0xF800);
}

TEST_F(BitmapTest, CompressIsSkippedInAllegroEngineMode)
{
    auto p = Picture({{1}});
    // The setting is global; SetUp puts it back to 0 for the next test.
    KGlob.EngineMode = 10;
    p->Compress(true);
    EXPECT_EQ(p->CData, nullptr);
    EXPECT_NE(p->AllegBmp, nullptr);
}

TEST_F(BitmapTest, TextPlanesBecomeTranslucentCData)
{
    unsigned char rgba[2 * 4] = {255, 255, 255, 255, 255, 0, 0, 255};
    // The first pixel has 255 as its fourth rgba byte but 0 here and must stay invisible, so this
    // separate plane decides the opacity.
    unsigned char alpha[2] = {0, 255};
    Bitmap b(0, 0, 1, nullptr, 16);
    b.TTFtoCData(rgba, alpha, 2, 1);
    ASSERT_NE(b.CData, nullptr);
    EXPECT_EQ(b.Width, 2);
    clear_to_color(graphics_test::Screen(), 0x001F);
    b.Display(0, 0);
    EXPECT_EQ(ScreenPx(0, 0), 0x001F);
    EXPECT_EQ(ScreenPx(1, 0), 0xF800);
}

TEST_F(BitmapTest, AntiAliasedScalingKeepsColourZeroTransparent)
{
    KGlob.Video.AntiAliasScale = 1;
    auto p = Picture({{0, 0xFFFF}, {0, 0xFFFF}});
    // The 2 x 2 picture grows to 8 x 4 with its transparent column on the left, so (0, 0) lies
    // fully in the transparent part and (7, 3) is the last white pixel.
    p->SetScale(8, 4);
    clear_to_color(graphics_test::Screen(), 0x07E0);
    EXPECT_EQ(p->Display(0, 0), 1);
    EXPECT_EQ(ScreenPx(0, 0), 0x07E0); // wholly transparent: left alone
    EXPECT_EQ(ScreenPx(7, 3), 0xFFFF);
    EXPECT_EQ(ScreenPx(8, 0), 0x07E0); // nothing outside the rectangle

    Bitmap dst(0, 0, 0, nullptr, 16);
    auto q = Picture({{0xF800, 0x001F}});
    q->ScaleInto(&dst, 6, 3, 1);
    EXPECT_EQ(dst.Width, 6);
    // Smoothing may mix the middle columns, but both ends must keep their pure colours.
    EXPECT_EQ(dst.GetPixel(0, 0), 0xF800);
    EXPECT_EQ(dst.GetPixel(5, 2), 0x001F);
}

TEST_F(BitmapTest, DrawtoVBZRegistersWithTheCompositor)
{
    std::vector<uint8_t> pool(1 << 20);
    DGMem = pool.data();
    DGSize = static_cast<uint32_t>(pool.size());
    // Must come after DGMem and DGSize are set, since they describe the memory to use.
    DGAInitGraph();
    auto p = Picture({{0xFFFF, 0xFFFF}});
    EXPECT_NE(p->DrawtoVBZ(10, 10, 5), 0u);
    // Registering compresses the picture and drops its plain surface.
    EXPECT_NE(p->CData, nullptr);
    EXPECT_EQ(p->AllegBmp, nullptr);
    p->SetScale(5, 5);
    EXPECT_EQ(p->DrawtoVBZ(10, 10, 5), 0u); // too small to register
    Bitmap empty(0, 0, 1, nullptr, 16);
    EXPECT_EQ(empty.DrawtoVBZ(0, 0, 0), 0u);
    // The sprite list has to be emptied while the pool still exists; the vector frees it when the
    // test ends.
    ClearSpriteScreen();
    DGMem = nullptr;
    DGSize = 0;
}

// A picture compressed again while its spans are on screen: the next frame
// repaints its lines from the pixels the spans were made from, which must
// still be there (the sanitizer sees a read of freed memory otherwise).
TEST_F(BitmapTest, CompressAgainWhileShownKeepsTheDrawnPixels)
{
    std::vector<uint8_t> pool(1 << 20);
    DGMem = pool.data();
    DGSize = static_cast<uint32_t>(pool.size());
    DGAInitGraph();
    std::vector<uint16_t> frame(size_t(COMP_SCREEN_W) * COMP_SCREEN_H, 0);
    CompositorSetBackground(nullptr, COMP_SCREEN_W);
    CompositorSetFrame(frame.data(), COMP_SCREEN_W);
    auto p = Picture({{0xF800, 0xF800, 0xF800}, {0xF800, 0xF800, 0xF800}});
    ASSERT_NE(p->DrawtoVBZ(10, 10, 5), 0u);
    DrawSpriteScreen();
    // The old data address is kept because the next call gives the picture new data, while the
    // compositor must still report that it reads the old block.
    const unsigned char* shown = p->CData;
    const uint32_t shownSize = p->CDataSize;
    p->ReplaceTrans(true);
    ASSERT_NE(p->CData, nullptr);
    EXPECT_TRUE(CompositorReadsFrom(shown, shownSize));

    // Another picture on the same lines makes the frame repaint them whole.
    auto q = Picture({{0x001F}});
    ASSERT_NE(q->DrawtoVBZ(20, 10, 6), 0u);
    DrawSpriteScreen();
    // The index is row 10, column 11, which lies inside the first picture's columns 10 to 12;
    // column 20 is the second picture.
    EXPECT_EQ(frame[size_t(10) * COMP_SCREEN_W + 11], 0xF800);
    EXPECT_EQ(frame[size_t(10) * COMP_SCREEN_W + 20], 0x001F);
    ClearSpriteScreen();
    CompositorSetFrame(nullptr, COMP_SCREEN_W);
    DGMem = nullptr;
    DGSize = 0;
}

TEST_F(BitmapTest, CompressedPictureFiles)
{
    auto p = Picture({{0, 0xF800}, {0x001F, 0}});
    p->Compress(false);
    ASSERT_NE(p->CData, nullptr);
    const std::string dir = graphics_test::TempDir();
    // Builds a 16-byte header: four zero bytes, then size, width and height at offsets 4, 8 and
    // 12, lowest byte first.
    auto head = [](uint32_t size, int32_t w, int32_t h) {
        std::vector<uint8_t> out(16, 0);
        const uint32_t v[3] = {size, static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
        for (int i = 0; i < 3; ++i)
            for (int b = 0; b < 4; ++b) out[4 + 4 * i + b] = (v[i] >> (8 * b)) & 0xFF;
        return out;
    };
    std::vector<uint8_t> file = head(p->CDataSize, 2, 2);
    file.insert(file.end(), p->CData, p->CData + p->CDataSize);
    ASSERT_TRUE(testsupport::WriteBytes(dir + "/pic.spr", file));

    Bitmap b(0, 0, 1, nullptr, 16);
    ASSERT_EQ(b.LoadCompressedData((dir + "/pic").c_str(), nullptr), 1); // ".spr" tried second
    ASSERT_EQ(b.CDataSize, p->CDataSize);
    EXPECT_EQ(
        std::vector<uint8_t>(b.CData, b.CData + b.CDataSize), std::vector<uint8_t>(p->CData, p->CData + p->CDataSize));
    b.DeCompress();
    EXPECT_EQ(b.GetPixel(1, 0), 0xF800);

    // A size past the end of the file, and data that is not a picture.
    std::vector<uint8_t> lying = head(p->CDataSize + 100, 2, 2);
    lying.insert(lying.end(), p->CData, p->CData + p->CDataSize);
    ASSERT_TRUE(testsupport::WriteBytes(dir + "/lying.spr", lying));
    std::vector<uint8_t> junk = head(8, 2, 2);
    junk.insert(junk.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    ASSERT_TRUE(testsupport::WriteBytes(dir + "/junk.spr", junk));
    testing::internal::CaptureStdout();
    Bitmap c(0, 0, 1, nullptr, 16);
    EXPECT_EQ(c.LoadCompressedData((dir + "/lying.spr").c_str(), nullptr), 0);
    EXPECT_EQ(c.LoadCompressedData((dir + "/junk.spr").c_str(), nullptr), 0);
    EXPECT_EQ(c.LoadCompressedData((dir + "/absent").c_str(), nullptr), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    // After three failed loads the bitmap must still hold no data.
    EXPECT_EQ(c.CData, nullptr);
    EXPECT_NE(out.find("Bitmap::LoadCompressedData could not open file: " + dir + "/absent.spr\n"), std::string::npos)
        << out;
}

// A text scrolled through a window is told by the part of it the window's
// drawn form holds: a scroll copied into the plain pixels whose compressed
// form, the one a sprite is drawn from, was not made anew still shows the
// first lines, and is told so.
TEST_F(BitmapTest, AWindowIsToldByTheLinesItsDrawnFormHolds)
{
    char path[] = "/tmp/bitmap-report-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // mkstemp is used only to reserve a unique file name; the report is opened by path.
    close(fd);
    setenv("KORBA_REPORT", path, 1);
    // The new path is picked up by this call, so it must follow setenv.
    ProgramReportReopen();
    std::vector<uint8_t> pool(1 << 20);
    DGMem = pool.data();
    DGSize = static_cast<uint32_t>(pool.size());
    DGAInitGraph();
    struct Case {
        bool compressAnew;
        const char* toldAfterScroll;
    };
    for (const Case& c : {Case{true, "rows 20-39 of 0-39"}, Case{false, nullptr}}) {
        Bitmap text(8, 40, 1, nullptr, 16);
        // Both cases write to the same log, so each text needs its own name for its lines to be
        // picked out below.
        text.AssignName(c.compressAnew ? "text:PAGE ONE" : "text:PAGE TWO");
        clear_to_color(text.AllegBmp, 0xFFFF);
        Bitmap window(8, 20, 1, nullptr, 16);
        text.CopyToBitmap(&window, 0, 0, 8, 20, 0, 0);
        ASSERT_NE(window.DrawtoVBZ(10, 10, 5), 0u);
        // DrawtoVBZ left only the compressed form, so the plain surface must be rebuilt before it
        // can be cleared and copied into.
        window.DeCompress();
        window.Clear();
        text.CopyToBitmap(&window, 0, 20, 8, 20, 0, 0);
        // Without this step the compressed form still holds rows 0-19 while the plain pixels hold
        // rows 20-39, and the report must follow the compressed form.
        if (c.compressAnew) window.Compress(true);
        ASSERT_NE(window.DrawtoVBZ(10, 10, 5), 0u);
        std::string told;
        for (const std::string& line : testsupport::ReportLog(path).Lines())
            if (line.find(c.compressAnew ? "PAGE ONE" : "PAGE TWO") != std::string::npos) told += line + "\n";
        EXPECT_NE(told.find("rows 0-19 of 0-39"), std::string::npos) << told;
        if (c.toldAfterScroll)
            EXPECT_NE(told.find(c.toldAfterScroll), std::string::npos) << told;
        else
            EXPECT_EQ(told.find("rows 20-39"), std::string::npos) << told;
        ClearSpriteScreen();
    }
    DGMem = nullptr;
    DGSize = 0;
    // The variable is removed and the report reopened before the file is deleted, so later tests
    // do not report to this path.
    unsetenv("KORBA_REPORT");
    ProgramReportReopen();
    unlink(path);
}
