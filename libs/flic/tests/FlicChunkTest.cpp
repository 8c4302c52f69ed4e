/*
 * Runs hand-built frame bodies straight through FlicDecoder::ApplyFrame, with no file or player
 * involved. The first test works from a table of good and damaged chunks applied to a small known
 * picture, checking the verdict, the reason given and, where listed, the resulting pixels. The
 * second checks how both palette chunk types end up as 6-bit components.
 */
#include "FlicBytes.h"
#include "FlicDecoder.h"
#include "FlicTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Every case starts from a 5 x 4 picture whose pixel at x, y is 10 y + x,
// so a wrong offset shows up as a wrong value.
struct Case {
    const char* What;
    Bytes Body;
    // The chunk count handed to the decoder, kept apart from Body so that the two can disagree.
    unsigned SubChunks;
    bool Ok;
    std::vector<std::vector<int>> Want; // rows; empty = not checked
};

// In the word deltas (type 7) the first word counts lines and the next ones are opcodes: 0xFFFF
// skips one line and 0xFFFE two, a small number counts packets, and a top bit pair of 10 sets the
// line's last pixel. A packet is a column skip and a signed word count; 0xFF, or -1, repeats one
// pixel pair once.
std::vector<Case> Cases()
{
    std::vector<Case> c;
    // Skips 1 line, writes line 1, then skips 2 more: the last packet would
    // land on line 4, below the picture.
    c.push_back({"word delta below the picture",
        Chunk(7, Raw({2, 0, 0xFF, 0xFF, 1, 0, 1, 2, 0xA1, 0xA2, 0xA3, 0xA4, 0xFE, 0xFF, 1, 0, 0, 0xFF, 0xB1, 0xB2})), 1,
        false, {}});
    // The same with a skip of one line lands on line 3.
    c.push_back({"word delta within the picture",
        Chunk(7, Raw({2, 0, 0xFF, 0xFF, 1, 0, 1, 2, 0xA1, 0xA2, 0xA3, 0xA4, 0xFF, 0xFF, 1, 0, 0, 0xFF, 0xB1, 0xB2})), 1,
        true, {{0, 1, 2, 3, 4}, {10, 0xA1, 0xA2, 0xA3, 0xA4}, {20, 21, 22, 23, 24}, {0xB1, 0xB2, 32, 33, 34}}});
    // The word is 0x8077: its low byte goes to column 4, which pixel pairs starting at column 0
    // cannot reach alone. The zero after it means no packets.
    c.push_back({"word delta sets the last pixel of an odd line", Chunk(7, Raw({1, 0, 0x77, 0x80, 0, 0})), 1, true,
        {{0, 1, 2, 3, 0x77}, {10, 11, 12, 13, 14}, {20, 21, 22, 23, 24}, {30, 31, 32, 33, 34}}});
    // Skipping 2 columns and copying 3 words would fill columns 2 to 7 of a line that ends at 4.
    c.push_back({"word delta copy past the line", Chunk(7, Raw({1, 0, 1, 0, 2, 3, 1, 2, 3, 4, 5, 6})), 1, false, {}});
    // 0xFE is -2, two repeats of a pixel pair, so four pixels starting at column 4.
    c.push_back({"word delta repeat past the line", Chunk(7, Raw({1, 0, 1, 0, 4, 0xFE, 1, 2})), 1, false, {}});
    c.push_back({"word delta undefined opcode", Chunk(7, Raw({1, 0, 0, 0x40})), 1, false, {}});
    c.push_back(
        {"word delta last pixel below the picture", Chunk(7, Raw({1, 0, 0xFC, 0xFF, 5, 0x80, 0, 0})), 1, false, {}});
    c.push_back({"word delta without its packets", Chunk(7, Raw({3, 0, 1, 0})), 1, false, {}});
    c.push_back({"line delta below the picture", Chunk(12, Raw({3, 0, 2, 0, 0, 0})), 1, false, {}});
    c.push_back({"line delta skip runs past the line", Chunk(12, Raw({0, 0, 1, 0, 1, 4, 2, 1, 2})), 1, false, {}});
    c.push_back({"run-length repeat past the line", Chunk(15, Raw({1, 6, 1})), 1, false, {}});
    // 0xFA is -6; in run-length lines a negative count means literal bytes, here six for a line of
    // five.
    c.push_back({"run-length literal past the line", Chunk(15, Raw({1, 0xFA, 1, 2, 3, 4, 5, 6})), 1, false, {}});
    c.push_back({"run-length missing lines", Chunk(15, Raw({1, 5, 9})), 1, false, {}});
    c.push_back({"raw picture too short", Chunk(16, Bytes(19, 1)), 1, false, {}});
    c.push_back({"raw picture",
        Chunk(16,
            [] {
                Bytes b;
                for (int i = 0; i < 20; i++) U8(&b, unsigned(100 + i));
                return b;
            }()),
        1, true,
        {{100, 101, 102, 103, 104}, {105, 106, 107, 108, 109}, {110, 111, 112, 113, 114}, {115, 116, 117, 118, 119}}});
    // The first packet skips 255 entries and sets entry 255; the second then starts at entry 256.
    c.push_back({"palette packet past entry 255", Chunk(4, Cat({Raw({2, 0, 255, 1, 1, 2, 3}), Raw({0, 1, 1, 2, 3})})),
        1, false, {}});
    c.push_back({"palette colours cut short", Chunk(4, Raw({1, 0, 0, 5, 1, 2})), 1, false, {}});
    c.push_back({"chunk size past the frame", Cat({Raw({200, 0, 0, 0, 13, 0})}), 1, false, {}});
    c.push_back({"chunk size below its header", Raw({3, 0, 0, 0, 13, 0}), 1, false, {}});
    // The single black chunk is valid, so only the count of 2 is wrong.
    c.push_back({"fewer chunks than counted", Chunk(13, {}), 2, false, {}});
    c.push_back({"stamp and unknown chunks change nothing", Cat({Chunk(18, Raw({1, 2, 3, 4})), Chunk(0x77, Raw({9}))}),
        2, true, {{0, 1, 2, 3, 4}, {10, 11, 12, 13, 14}, {20, 21, 22, 23, 24}, {30, 31, 32, 33, 34}}});
    return c;
}

TEST(FlicChunks, AppliesGoodChunksAndRefusesBadOnesWithoutTouchingOutside)
{
    InstallAllegroOnce();
    for (const Case& c : Cases()) {
        BITMAP* b = create_bitmap_ex(8, 5, 4);
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 5; x++) b->line[y][x] = uint8_t(10 * y + x);
        PALETTE pal = {};
        std::string why;
        bool ok = FlicDecoder::ApplyFrame(c.Body.data(), c.Body.size(), c.SubChunks, b, pal, &why);
        EXPECT_EQ(ok, c.Ok) << c.What << ": " << why;
        if (!ok) {
            EXPECT_FALSE(why.empty()) << c.What;
        }
        // Refused cases leave Want empty, so nothing is asserted about pixels drawn before the
        // fault was met.
        for (size_t y = 0; y < c.Want.size(); y++)
            for (size_t x = 0; x < c.Want[y].size(); x++)
                EXPECT_EQ(b->line[y][x], c.Want[y][x]) << c.What << " at " << x << "," << y;
        destroy_bitmap(b);
    }
}

TEST(FlicChunks, PaletteFormsKeepSixBitComponents)
{
    InstallAllegroOnce();
    BITMAP* b = create_bitmap_ex(8, 1, 1);
    PALETTE pal = {};
    // 256-level: 0xFF -> 63, 0x04 -> 1; 64-level: taken as is.
    Bytes body = Cat({Chunk(4, Raw({1, 0, 3, 1, 0xFF, 0x04, 0x80})), Chunk(11, Raw({1, 0, 0, 1, 63, 1, 32}))});
    // The type 4 chunk has 8-bit levels that are divided by 4, so 0x80 becomes 32 in entry 3; the
    // type 11 chunk already holds 63, 1, 32 for entry 0.
    ASSERT_TRUE(FlicDecoder::ApplyFrame(body.data(), body.size(), 2, b, pal, nullptr));
    EXPECT_EQ(pal[3].r, 63);
    EXPECT_EQ(pal[3].g, 1);
    EXPECT_EQ(pal[3].b, 32);
    EXPECT_EQ(pal[0].r, 63);
    EXPECT_EQ(pal[0].g, 1);
    EXPECT_EQ(pal[0].b, 32);
    // A count of 0 means all 256 entries.
    Bytes all = Raw({1, 0, 0, 0});
    for (int i = 0; i < 256; i++) {
        U8(&all, unsigned(i) & 63);
        U8(&all, 0);
        U8(&all, 0);
    }
    Bytes chunk = Chunk(11, all);
    ASSERT_TRUE(FlicDecoder::ApplyFrame(chunk.data(), chunk.size(), 1, b, pal, nullptr));
    // Entry 255 can only be 63 if the zero count was read as 256, since the palette held 0 there
    // before.
    EXPECT_EQ(pal[255].r, 63);
    EXPECT_EQ(pal[100].r, 100 & 63);
    destroy_bitmap(b);
}

} // namespace
