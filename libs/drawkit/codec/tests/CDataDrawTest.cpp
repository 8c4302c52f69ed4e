/*
 * Draws small compressed images and compares the results pixel by pixel, or byte by byte, with
 * values worked out by hand or by RefBlend. Streams come from the Stream builder or from Encode,
 * and most outputs sit between guard words that reveal writes past either end. The tests that draw
 * through DrawCompBitmapToVB depend on the shared sprite clip, so they hold a ClipReset while they
 * change or use it. The last test recolours a stream in place and checks that its structure
 * survives.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "CDataTestUtil.h"

namespace {

constexpr uint16_t R = 0xF800, G = 0x07E0, B = 0x001F, Wh = 0xFFFF;
constexpr uint16_t D = 0x4208; // destination grey: channels 8, 16, 8
constexpr uint16_t K = 0x1082; // D darkened: channels 2, 4, 2
constexpr uint16_t Guard = 0xDEAD;
// Ten full rows of the widest buffer here fit in the padding, so a draw that slips by a few lines
// still hits a guard. A write further out goes unseen.
constexpr int Pad = 64;

// 4 x 2:  . R G .
//         B . . W
std::vector<uint8_t> Sample()
{
    // The first word counts blank lines at the top. After it the low ten bits of a word are a
    // count and the bits above them a type: 0x0401 skips one pixel, 0x0802 is followed by two
    // colours, 0x0C00 ends a line and 0x1000 ends the image.
    return Stream()
        .W(0)
        .W(0x0401)
        .W(0x0802)
        .W(R)
        .W(G)
        .W(0x0401)
        .W(0x0C00)
        .W(0x0801)
        .W(B)
        .W(0x0402)
        .W(0x0801)
        .W(Wh)
        .W(0x1000)
        .bytes;
}

// A destination with guard words before and after it: any write outside
// the dw x dh pixels shows up as a changed guard.
struct Dest {
    int w, h;
    std::vector<uint16_t> mem;
    // The whole vector starts as guards and the constructor body then overwrites the middle,
    // leaving Pad words on each side.
    Dest(int w_, int h_, uint16_t fill) : w(w_), h(h_), mem(size_t(w_ * h_ + 2 * Pad), Guard)
    {
        std::fill(mem.begin() + Pad, mem.end() - Pad, fill);
    }
    uint16_t* px() { return mem.data() + Pad; }
    std::vector<uint16_t> pixels() const { return {mem.begin() + Pad, mem.end() - Pad}; }
    bool guardsIntact() const
    {
        // One index checks both ends: i counts up from the front while size - 1 - i counts down
        // from the back.
        for (int i = 0; i < Pad; i++)
            if (mem[i] != Guard || mem[mem.size() - 1 - i] != Guard) return false;
        return true;
    }
};

// The clip is global, so it is set to the full 640 x 480 on entry and again on exit. Doing this in
// the destructor restores it even if a failed assertion leaves the test early.
struct ClipReset {
    ClipReset() { SpriteClip(0, 639, 0, 479); }
    ~ClipReset() { SpriteClip(0, 639, 0, 479); }
};

struct VBCase {
    const char* name;
    // Scales are 16.16 fixed point, so 65536 is full size. As the cases show, mode bit 1 mirrors,
    // bit 2 darkens and bit 4 paints transparent pixels black.
    int x, y, xs, ys, mode, fade;
    // All four limits are inclusive: 2, 2 leaves exactly one column open.
    int clip[4];                    // xmin, xmax, ymin, ymax
    std::vector<uint16_t> expected; // 6 x 4
};

TEST(DrawCompBitmapToVB, PlacesClipsAndPaints)
{
    // A fade of 128 gives a weight of 128 >> 3 = 16, so half of the destination shows through.
    // Even the black of transparent pixels is blended when the mode is opaque.
    const uint16_t H = RefBlend(0, D, 16); // black at half fade
    const uint16_t Rh = RefBlend(R, D, 16), Gh = RefBlend(G, D, 16);
    const uint16_t Bh = RefBlend(B, D, 16), Wht = RefBlend(Wh, D, 16);
    // In "plain" the image starts at (1, 1), index 7 of the 6-wide buffer: R and G land at 8 and
    // 9, B and white one line down at 13 and 16. With mode 6 darkening wins over opaque, so the
    // transparent pixels leave the destination alone.
    std::vector<VBCase> cases = {
        {"plain", 1, 1, 65536, 65536, 0, 0, {0, 639, 0, 479},
            {D, D, D, D, D, D, D, D, R, G, D, D, D, B, D, D, Wh, D, D, D, D, D, D, D}},
        {"left_edge", -1, 0, 65536, 65536, 0, 0, {0, 639, 0, 479},
            {R, G, D, D, D, D, D, D, Wh, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D}},
        {"right_edge", 4, 0, 65536, 65536, 0, 0, {0, 639, 0, 479},
            {D, D, D, D, D, R, D, D, D, D, B, D, D, D, D, D, D, D, D, D, D, D, D, D}},
        {"top_edge", 0, -1, 65536, 65536, 0, 0, {0, 639, 0, 479},
            {B, D, D, Wh, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D}},
        {"bottom_edge", 0, 3, 65536, 65536, 0, 0, {0, 639, 0, 479},
            {D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, R, G, D, D, D}},
        {"far_outside", 50, 50, 65536, 65536, 0, 0, {0, 639, 0, 479},
            {D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D}},
        {"clip_columns_and_bottom", 0, 1, 65536, 65536, 0, 0, {2, 2, 0, 1},
            {D, D, D, D, D, D, D, D, G, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D}},
        {"clip_top", 0, 1, 65536, 65536, 0, 0, {0, 5, 2, 3},
            {D, D, D, D, D, D, D, D, D, D, D, D, B, D, D, Wh, D, D, D, D, D, D, D, D}},
        {"mirror", 1, 1, 65536, 65536, 1, 0, {0, 639, 0, 479},
            {D, D, D, D, D, D, D, D, G, R, D, D, D, Wh, D, D, B, D, D, D, D, D, D, D}},
        {"mirror_left_edge", -1, 0, 65536, 65536, 1, 0, {0, 639, 0, 479},
            {G, R, D, D, D, D, D, D, B, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D}},
        {"darken", 1, 1, 65536, 65536, 2, 0, {0, 639, 0, 479},
            {D, D, D, D, D, D, D, D, K, K, D, D, D, K, D, D, K, D, D, D, D, D, D, D}},
        {"opaque", 1, 1, 65536, 65536, 4, 0, {0, 639, 0, 479},
            {D, D, D, D, D, D, D, 0, R, G, 0, D, D, B, 0, 0, Wh, D, D, D, D, D, D, D}},
        {"opaque_half_fade", 1, 1, 65536, 65536, 4, 128, {0, 639, 0, 479},
            {D, D, D, D, D, D, D, H, Rh, Gh, H, D, D, Bh, H, H, Wht, D, D, D, D, D, D, D}},
        {"opaque_and_darken", 1, 1, 65536, 65536, 6, 0, {0, 639, 0, 479},
            {D, D, D, D, D, D, D, D, K, K, D, D, D, K, D, D, K, D, D, D, D, D, D, D}},
        {"too_small_x", 1, 1, 102, 65536, 0, 0, {0, 639, 0, 479},
            {D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D}},
        {"too_small_y", 1, 1, 65536, 136, 0, 0, {0, 639, 0, 479},
            {D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D, D}},
    };
    std::vector<uint8_t> cdata = Sample();
    for (const VBCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClipReset reset;
        SpriteClip(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
        Dest d(6, 4, D);
        // The 6 and 4 are the buffer's size; the 4 before the fade is the width of the image in
        // the stream.
        DrawCompBitmapToVB(d.px(), cdata.data(), c.x, c.y, 6, 4, c.xs, c.ys, c.mode, 4, c.fade);
        EXPECT_EQ(d.pixels(), c.expected);
        EXPECT_TRUE(d.guardsIntact());
    }
}

// The buffer bounds the draw; the shared clip stays as it was set.
TEST(DrawCompBitmapToVB, BufferBoundsTheDrawButLeavesTheClip)
{
    ClipReset reset;
    // The clip reaches past both sides of the buffer, so the draw has to narrow it for itself. The
    // checks below fail if it stores the narrowed limits back.
    SpriteClip(-5, 900, 0, 479);
    Dest d(6, 4, D);
    std::vector<uint8_t> cdata = Sample();
    DrawCompBitmapToVB(d.px(), cdata.data(), 0, 0, 6, 4, 65536, 65536, 0, 4, 0);
    EXPECT_EQ(SpriteClipXMin, -5);
    EXPECT_EQ(SpriteClipXMax, 900);
}

// A negative top clip edge is not a licence to write above the buffer.
TEST(DrawCompBitmapToVB, NegativeClipTopStaysInsideTheBuffer)
{
    ClipReset reset;
    SpriteClip(0, 639, -10, 479);
    Dest d(6, 4, D);
    std::vector<uint8_t> cdata = Sample();
    // The image's first row falls on line -1, which the clip allows, so only the buffer's own top
    // edge can stop it. The second row then starts with B at pixel 0.
    DrawCompBitmapToVB(d.px(), cdata.data(), 0, -1, 6, 4, 65536, 65536, 0, 4, 0);
    EXPECT_TRUE(d.guardsIntact());
    EXPECT_EQ(d.pixels()[0], B);
}

TEST(DrawCompBitmapToVB, FadeAndAlphaBlending)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> cdata;
        uint16_t dest;
        int fade;
        std::vector<uint16_t> expected;
    };
    // Two translucent pixels, red at level 15 and blue at level 0. The level is the destination's
    // share in 32nds, so level 0 shows the pixel's own colour in full.
    auto alpha = Stream().W(0).W(0x1402).A(R, 15).A(B, 0).W(0x1000).bytes;
    // White over black at fade 255 keeps only green, since 63 / 32 is 1 but 31 / 32 is 0. For
    // translucent pixels fade >> 3 is added to the level: 64 adds 8, so red goes from 15 to 23 and
    // its red channel becomes (31 * 9 + 8 * 23) / 32 = 14. Fade 255 would give 15 + 31, which is
    // capped at 31.
    std::vector<Case> cases = {
        // Fade 255: f = 31, (s + 31 d) / 32 per channel.
        {"solid_fade_255_over_black", Stream().W(0).W(0x0801).W(Wh).W(0x1000).bytes, 0, 255, {0x0020, 0}},
        {"solid_fade_255_over_white", Stream().W(0).W(0x0801).W(0).W(0x1000).bytes, Wh, 255, {Rgb(30, 61, 30), Wh}},
        {"alpha_levels", alpha, D, 0, {0xA0E3, B}},
        {"alpha_levels_raised_by_fade", alpha, D, 64, {0x7165, 0x1099}},
        {"alpha_level_capped_at_31", alpha, D, 255, {RefBlend(R, D, 31), RefBlend(B, D, 31)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipReset reset;
        Dest d(2, 1, c.dest);
        DrawCompBitmapToVB(d.px(), c.cdata.data(), 0, 0, 2, 1, 65536, 65536, 0, 2, c.fade);
        EXPECT_EQ(d.pixels(), c.expected);
        EXPECT_TRUE(d.guardsIntact());
    }
}

TEST(DrawCompBitmapToVB, HalfScaleTakesOddPixelsOfEvenLines)
{
    ClipReset reset;
    std::vector<uint16_t> px(16);
    // Values start at 1 because a 0 would be encoded as transparent, and each value tells which
    // source pixel was picked.
    for (int i = 0; i < 16; i++) px[i] = uint16_t(i + 1);
    auto cdata = Encode(px, 4, 4);
    Dest d(3, 3, D);
    DrawCompBitmapToVB(d.px(), cdata.data(), 0, 0, 3, 3, 32768, 32768, 0, 4, 0);
    // 2 and 4 are columns 1 and 3 of row 0, 10 and 12 the same columns of row 2. The 2 x 2 result
    // leaves the third column and line untouched.
    EXPECT_EQ(d.pixels(), (std::vector<uint16_t>{2, 4, D, 10, 12, D, D, D, D}));
    EXPECT_TRUE(d.guardsIntact());
}

TEST(DrawCompBitmapToVB, BlankTopIsScaled)
{
    ClipReset reset;
    std::vector<uint16_t> px(12, 0);
    px[10] = 5;
    px[11] = 6;
    auto cdata = Encode(px, 1, 12);
    Dest d(1, 8, D);
    DrawCompBitmapToVB(d.px(), cdata.data(), 0, 0, 1, 8, 65536, 32768, 0, 1, 0);
    EXPECT_EQ(d.pixels(), (std::vector<uint16_t>{D, D, D, D, D, 5, D, D}));
}

// Half-width mirroring covers the same columns as the unmirrored draw.
TEST(DrawCompBitmapToVB, MirroredShrinkCoversTheSameColumns)
{
    ClipReset reset;
    std::vector<uint16_t> px = {1, 2, 3, 4};
    auto cdata = Encode(px, 4, 1);
    Dest plain(4, 1, 0), mirrored(4, 1, 0);
    DrawCompBitmapToVB(plain.px(), cdata.data(), 1, 0, 4, 1, 32768, 65536, 0, 4, 0);
    DrawCompBitmapToVB(mirrored.px(), cdata.data(), 1, 0, 4, 1, 32768, 65536, 1, 4, 0);
    // Halving keeps the pixels 2 and 4 and puts them in columns 1 and 2. Mirroring swaps the two
    // without shifting the pair.
    EXPECT_EQ(plain.pixels(), (std::vector<uint16_t>{0, 2, 4, 0}));
    EXPECT_EQ(mirrored.pixels(), (std::vector<uint16_t>{0, 4, 2, 0}));
}

TEST(DrawCompBitmap, DecodesOpaqueAndClearsTheRest)
{
    auto cdata = Stream().W(1).W(0x0401).W(0x1402).A(R, 15).A(G, 3).W(0x0C00).W(0x0801).W(B).W(0x0402).W(0x1000).bytes;
    std::vector<uint16_t> out(3 * 3 + 2, Guard);
    DrawCompBitmap(out.data() + 1, cdata.data(), 0, 0, 3, 3);
    // Translucent pixels come out in their full colour, with the level ignored. The blank line and
    // the skipped pixels are written as 0, so no guard value may remain between the two ends.
    EXPECT_EQ(out, (std::vector<uint16_t>{Guard, 0, 0, 0, 0, R, G, B, 0, 0, Guard}));
}

// A stream that is wider or taller than the buffer it is decoded into is cut.
TEST(DrawCompBitmap, OversizedStreamStaysInsideTheBuffer)
{
    std::vector<uint16_t> px(5 * 4, 0x1234);
    auto cdata = Encode(px, 5, 4);
    std::vector<uint16_t> out(3 * 2 + 2, Guard);
    DrawCompBitmap(out.data() + 1, cdata.data(), 0, 0, 3, 2);
    EXPECT_EQ(out.front(), Guard);
    EXPECT_EQ(out.back(), Guard);
    // Guards alone would also pass if nothing were drawn, so one decoded pixel is checked as well.
    EXPECT_EQ(out[1], 0x1234);
    std::vector<uint32_t> out32(3 * 2 + 2, 0xDEADBEEF);
    DrawCompBitmap32(out32.data() + 1, cdata.data(), 0, 0, 3, 2);
    EXPECT_EQ(out32.front(), 0xDEADBEEFu);
    EXPECT_EQ(out32.back(), 0xDEADBEEFu);
}

TEST(DrawCompBitmap32, WritesRgbaBytes)
{
    auto cdata = Stream().W(0).W(0x0801).W(0xF81F).W(0x1402).A(0x07E0, 15).A(0x0841, 31).W(0x0401).W(0x1000).bytes;
    std::vector<uint32_t> out(4, 0xDEADBEEF);
    DrawCompBitmap32(out.data(), cdata.data(), 0, 0, 4, 1);
    uint8_t bytes[16];
    // Comparing bytes rather than words pins down the order in memory: red, green, blue, alpha.
    memcpy(bytes, out.data(), 16);
    // Five-bit channels are shifted up by 3 and green by 2, so full values become 0xF8 and 0xFC.
    // Alpha is 255 - 8 * level: level 15 gives 135 and level 31 gives 7. Transparent pixels are
    // four zero bytes.
    const uint8_t expected[16] = {0xF8, 0x00, 0xF8, 255, 0x00, 0xFC, 0x00, 135, 0x08, 0x08, 0x08, 7, 0, 0, 0, 0};
    EXPECT_EQ(0, memcmp(bytes, expected, 16));
}

TEST(ColorizeCData, MatrixAndDeltasChangeOnlyPixels)
{
    struct Case {
        const char* name;
        bool simple;
        // Nine matrix factors, or just three in-place channel deltas when simple is set.
        int m[9];
        std::vector<uint16_t> in, out;
    };
    // With 255 each channel loses a little to truncation: 31 * 255 / 256 gives 30. In "simple_up"
    // blue 30 + 2 stops at 31, and the 0 pixel stays 0 although it sits in a solid run.
    std::vector<Case> cases = {
        // Identity at 256; the green term is halved, then divided by 128.
        {"identity", false, {256, 0, 0, 0, 256, 0, 0, 0, 256}, {Rgb(31, 63, 31), Rgb(3, 7, 9)},
            {Rgb(31, 63, 31), Rgb(3, 7, 9)}},
        {"near_identity_255", false, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {Rgb(31, 63, 31), Rgb(3, 7, 9)},
            {Rgb(30, 62, 30), Rgb(2, 6, 8)}},
        {"swap_red_blue", false, {0, 0, 256, 0, 256, 0, 256, 0, 0}, {Rgb(31, 10, 2)}, {Rgb(2, 10, 31)}},
        {"clamped", false, {1024, 0, 0, 0, 1024, 0, 0, 0, 1024}, {Rgb(16, 32, 16)}, {Rgb(31, 63, 31)}},
        {"simple_up", true, {0x0800, 0x0040, 2}, {Rgb(30, 60, 30), 0}, {Rgb(31, 62, 31), 0}},
        {"simple_down_stops_at_one_unit", true, {-0x2000, -0x0100, -8}, {Rgb(2, 3, 4)}, {Rgb(1, 1, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stream s;
        // Surrounds the solid run with a skip, a line end and a translucent pixel, so the walk has
        // to step over each kind of run. Only colours may differ from the expected stream; counts
        // and level 7 must survive.
        s.W(0).W(uint16_t(0x0800 + c.in.size()));
        for (uint16_t p : c.in) s.W(p);
        s.W(0x0401).W(0x0C00).W(0x1401).A(c.in[0], 7).W(0x1000);
        if (c.simple)
            SimpleColorizeCData(s.bytes.data(), c.m[0], c.m[1], c.m[2]);
        else
            ColorizeCData(s.bytes.data(), c.m[0], c.m[1], c.m[2], c.m[3], c.m[4], c.m[5], c.m[6], c.m[7], c.m[8]);
        Stream e;
        e.W(0).W(uint16_t(0x0800 + c.out.size()));
        for (uint16_t p : c.out) e.W(p);
        e.W(0x0401).W(0x0C00).W(0x1401).A(c.out[0], 7).W(0x1000);
        EXPECT_EQ(s.bytes, e.bytes);
    }
}

} // namespace
