/*
 * Checks the compressor by comparing whole streams for small images and by reading back run
 * headers, sizes and statistics for larger ones. Images go through Encode, which allocates from
 * CompressBitmapBound and trims the result to the reported size. The statistics are globals
 * describing an encode, so they have to be read before the next one. The last tests cover refused
 * arguments and the size bound that callers rely on when allocating.
 */
#include <gtest/gtest.h>

#include "CDataTestUtil.h"

namespace {

constexpr uint16_t R = 0xF800, G = 0x07E0, B = 0x001F, Wh = 0xFFFF;

struct EncodeCase {
    const char* name;
    int w, h, mode;
    std::vector<uint16_t> pixels;
    std::vector<uint16_t> alpha; // empty: no alpha plane
    // Holds the builder itself; its bytes must equal the encoder's output in full, including the
    // end word.
    Stream expected;
};

std::vector<EncodeCase> EncodeCases()
{
    std::vector<EncodeCase> c;
    c.push_back({"one_opaque_pixel", 1, 1, 4, {0x1234}, {}, Stream().W(0).W(0x0801).W(0x1234).W(0x1000)});
    c.push_back({"transparent_then_opaque", 2, 1, 4, {0, Wh}, {}, Stream().W(0).W(0x0401).W(0x0801).W(Wh).W(0x1000)});
    c.push_back({"empty_image", 3, 2, 4, {0, 0, 0, 0, 0, 0}, {}, Stream().W(0).W(0x1000)});
    // The blank top row becomes the leading 1, the blank row in the middle is a skip run with its
    // own line end, and the blank bottom row leaves no trace before the end word.
    c.push_back({"blank_top_and_bottom", 2, 4, 4, {0, 0, R, 0, 0, G, 0, 0}, {},
        Stream().W(1).W(0x0801).W(R).W(0x0401).W(0x0C00).W(0x0401).W(0x0801).W(G).W(0x0C00).W(0x0402).W(0x1000)});
    // Without bit 2 the rows are read bottom to top.
    c.push_back({"bottom_up", 1, 3, 1, {R, G, 0}, {}, Stream().W(1).W(0x0801).W(G).W(0x0C00).W(0x0801).W(R).W(0x1000)});
    // Mode 5 has bit 2 set, so the rows are read top to bottom. The skipped pixel at the end of
    // the first row is still written out as a run.
    c.push_back({"mixed_lines", 4, 2, 5, {0, R, G, 0, B, 0, 0, Wh}, {},
        Stream().W(0).W(0x0401).W(0x0802).W(R).W(G).W(0x0401).W(0x0C00).W(0x0801).W(B).W(0x0402).W(0x0801).W(Wh).W(
            0x1000)});
    // Alpha 8 is transparent, 250 opaque, 128 translucent at (255 - 128) >> 3.
    c.push_back({"alpha_plane_states", 3, 1, 4, {R, G, B}, {8, 250, 128},
        Stream().W(0).W(0x0401).W(0x0801).W(G).W(0x1401).A(B, 15).W(0x1000)});
    // The alpha value is the low byte; a transparent pixel inside an Alpha run
    // keeps its colour with level 31.
    c.push_back({"alpha_low_byte_and_levels", 3, 1, 4, {R, G, B}, {0xFF80, 0x0005, 0x00FF},
        Stream().W(0).W(0x1403).A(R, 15).A(G, 31).A(B, 0).W(0x1000)});
    return c;
}

TEST(CompressBitmap, EncodesByteExactStreams)
{
    for (const EncodeCase& c : EncodeCases()) {
        SCOPED_TRACE(c.name);
        auto out = Encode(c.pixels, c.w, c.h, c.mode, c.alpha.empty() ? nullptr : &c.alpha);
        EXPECT_EQ(out, c.expected.bytes);
    }
}

// A translucent pixel keeps up to 20 opaque neighbours inside its Alpha run;
// 21 make a Solid run of their own. The same holds for transparent pixels.
TEST(CompressBitmap, AlphaRunsSwallowShortStretches)
{
    struct Case {
        const char* name;
        int stretch;      // pixels after the leading translucent one
        int stretchAlpha; // 255 opaque, 0 transparent
        bool trailingTranslucent;
        // The type sits above the low ten bits, so 0x1400 + 22 is one Alpha run holding the
        // translucent pixel at each end and the 20 between them.
        std::vector<int> runHeaders;
    };
    std::vector<Case> cases = {
        {"20_opaque_between", 20, 255, true, {0x1400 + 22}},
        {"21_opaque_after", 21, 255, false, {0x1401, 0x0800 + 21}},
        {"21_opaque_between", 21, 255, true, {0x1401, 0x0800 + 21, 0x1401}},
        {"20_transparent_between", 20, 0, true, {0x1400 + 22}},
        {"21_transparent_after", 21, 0, false, {0x1401, 0x0400 + 21}},
        {"5_opaque_at_row_end", 5, 255, false, {0x1400 + 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One leading translucent pixel, the stretch, and one more translucent pixel if the case
        // asks for it.
        int w = 1 + c.stretch + (c.trailingTranslucent ? 1 : 0);
        std::vector<uint16_t> px(w, 0x4208), alpha(w, uint16_t(c.stretchAlpha));
        alpha[0] = 128;
        if (c.trailingTranslucent) alpha[w - 1] = 100;
        auto out = Encode(px, w, 1, 4, &alpha);
        std::vector<int> headers;
        // Starts behind the blank-line count, which is not a run header.
        size_t p = 2;
        while (p + 1 < out.size()) {
            int word = out[p] | (out[p + 1] << 8);
            p += 2;
            if (word == 0x1000) break;
            headers.push_back(word);
            int n = word & 0x3FF;
            // Moves past the pixels to the next header. A Solid run (type 2) stores two bytes a
            // pixel and an Alpha run (type 5) four, for colour, level and padding; the other types
            // carry no data.
            p += (word >> 10) == 2 ? 2 * n : (word >> 10) == 5 ? 4 * n : 0;
        }
        EXPECT_EQ(headers, c.runHeaders);
    }
}

TEST(CompressBitmap, LongRowsSplitAt1023)
{
    std::vector<uint16_t> px(1500, 0x0841);
    auto out = Encode(px, 1500, 1);
    // A count has ten bits, so a run holds at most 1023 pixels and 1500 splits into 1023 + 477.
    // The sum is the blank-line word, two headers with their pixels and the end word.
    ASSERT_EQ(out.size(), 2u + 2 + 1023 * 2 + 2 + 477 * 2 + 2);
    EXPECT_EQ(out[2] | (out[3] << 8), 0x0800 + 1023);
    size_t second = 4 + 1023 * 2;
    EXPECT_EQ(out[second] | (out[second + 1] << 8), 0x0800 + 477);
    EXPECT_EQ(out[out.size() - 2] | (out[out.size() - 1] << 8), 0x1000);
    EXPECT_EQ(DataStateChanges, 2);
}

TEST(CompressBitmap, Statistics)
{
    struct Case {
        const char* name;
        int w, h;
        std::vector<uint16_t> px;
        int top, bottom, start, end, changes;
    };
    // The first four numbers are margins: blank rows above and below, then the free columns left
    // and right over all rows. An empty image counts its rows as top and its columns as start,
    // leaving the other two at 0.
    std::vector<Case> cases = {
        {"empty", 3, 2, {0, 0, 0, 0, 0, 0}, 2, 0, 3, 0, 0},
        {"margins", 4, 4, {0, 0, 0, 0, 0, R, 0, 0, 0, 0, G, 0, 0, 0, 0, 0}, 1, 1, 1, 1, 7},
        {"data_at_both_edges", 3, 2, {R, 0, 0, 0, 0, G}, 0, 0, 0, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Encode(c.px, c.w, c.h);
        EXPECT_EQ(DataBlankLinesTop, c.top);
        EXPECT_EQ(DataBlankLinesBottom, c.bottom);
        EXPECT_EQ(DataStart, c.start);
        EXPECT_EQ(DataEnd, c.end);
        EXPECT_EQ(DataStateChanges, c.changes);
    }
}

TEST(CompressBitmap, RefusesUnusableArguments)
{
    std::vector<uint8_t> out(64);
    std::vector<uint16_t> px(4, 1);
    // A value other than 0 shows that a refusal really writes the size instead of leaving it
    // alone.
    uint32_t size = 99;
    CompressBitmap(out.data(), px.data(), &size, 0, 4, 4, nullptr);
    EXPECT_EQ(size, 0u);
    size = 99;
    CompressBitmap(nullptr, px.data(), &size, 2, 2, 4, nullptr);
    EXPECT_EQ(size, 0u);
    // Five bytes for each of 10^10 pixels cannot be held in 32 bits, so the bound is reported as
    // 0.
    EXPECT_EQ(CompressBitmapBound(100000, 100000), 0u);
    // Five bytes a pixel, eight a row and four for the image: 30 + 24 + 4 = 58.
    EXPECT_EQ(CompressBitmapBound(2, 3), 5u * 6 + 8 * 3 + 4);
}

// The worst case for size: alternating translucent and other pixels on every
// row stays inside the documented bound.
TEST(CompressBitmap, WorstCaseFitsTheBound)
{
    const int w = 37, h = 5;
    std::vector<uint16_t> px(w * h, 0x1111), alpha(w * h);
    // Cycles through translucent, transparent and opaque. As 37 is not a multiple of 3, successive
    // rows start at a different point of the cycle.
    for (int i = 0; i < w * h; i++) alpha[i] = (i % 3 == 0) ? 128 : (i % 3 == 1) ? 0 : 255;
    // The 32 extra bytes lie beyond the bound and must keep their 0xCD, which catches writes that
    // the reported size would not show.
    std::vector<uint8_t> out(CompressBitmapBound(w, h) + 32, 0xCD);
    uint32_t size = 0;
    CompressBitmap(out.data(), px.data(), &size, w, h, 4, alpha.data());
    ASSERT_GT(size, 0u);
    EXPECT_LE(size, CompressBitmapBound(w, h));
    for (size_t i = CompressBitmapBound(w, h); i < out.size(); i++) ASSERT_EQ(out[i], 0xCD);
    EXPECT_TRUE(CDataValidate(out.data(), size, w, h));
}

} // namespace
