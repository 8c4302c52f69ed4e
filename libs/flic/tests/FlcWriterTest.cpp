/*
 * Checks the writer from two sides: packed lines go back through FlicDecoder and must give the
 * same pixels, and finished files are read as plain bytes and compared with the FLC layout or with
 * each other. The fixture gives each file test its own scratch folder and a palette, and removes
 * the folder afterwards. A writer is driven in the order Open, AddFrame, Close, and the failure
 * test checks that an error at one of these steps leaves no file.
 */
#include "FlcWriter.h"
#include "FlicBytes.h"
#include "FlicDecoder.h"
#include "FlicTestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Expands pairs into pixels: {4, 300} becomes 300 bytes of value 4. The list needs an even number
// of entries, since the loop moves by two and reads the one after.
std::vector<uint8_t> Line(std::initializer_list<int> runs)
{
    // runs: value, count, value, count, ...
    std::vector<uint8_t> l;
    for (auto it = runs.begin(); it != runs.end(); it += 2) l.insert(l.end(), size_t(*(it + 1)), uint8_t(*it));
    return l;
}

TEST(FlcWriter, PackedLinesUnpackToTheSameBytes)
{
    InstallAllegroOnce();
    std::vector<std::vector<uint8_t>> lines = {
        Line({7, 1}),
        Line({7, 2}),
        Line({1, 1, 2, 1, 1, 1, 2, 1, 3, 1}),
        Line({4, 300}),                       // runs longer than one packet
        Line({1, 2, 2, 2, 3, 2, 4, 2, 5, 2}), // pairs, which stay literal
        Line({9, 3, 8, 1, 9, 3}),
    };
    std::vector<uint8_t> noise = TestPicture(400, 1, 9); // longer than one literal packet
    lines.push_back(noise);
    for (const auto& l : lines) {
        int w = int(l.size());
        Bytes packed;
        FlcWriter::PackLine(l.data(), w, &packed);
        // Type 15 is the run-length picture chunk; wrapped like this, a packed line is a whole
        // one-line picture to the decoder.
        Bytes chunk = Chunk(15, packed);
        BITMAP* b = create_bitmap_ex(8, w, 1);
        // The hand-written lines do not use 0xEE, so a pixel the decoder skipped there shows up as
        // a mismatch.
        clear_to_color(b, 0xEE);
        std::string why;
        ASSERT_TRUE(FlicDecoder::ApplyFrame(chunk.data(), chunk.size(), 1, b, nullptr, &why)) << w << ": " << why;
        for (int x = 0; x < w; x++) ASSERT_EQ(b->line[0][x], l[size_t(x)]) << "width " << w << " at " << x;
        destroy_bitmap(b);
    }
    // A flat line packs into a few bytes.
    Bytes packed;
    FlcWriter::PackLine(lines[3].data(), 300, &packed);
    // A repeat count is a signed byte, at most 127, so 300 equal pixels need three packets (127 +
    // 127 + 46) of two bytes, plus the packet count byte: 7 bytes.
    EXPECT_LE(packed.size(), 8u);
}

class FlcWriterFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallAllegroOnce();
        Dir = ScratchFolder();
        TestPalette(Pal, 0);
    }
    void TearDown() override
    {
        std::string cmd = "rm -rf '" + Dir + "'";
        if (system(cmd.c_str()) != 0) ADD_FAILURE() << "could not remove " << Dir;
    }
    bool Exists(const std::string& p)
    {
        struct stat st;
        return stat(p.c_str(), &st) == 0;
    }
    Bytes Read(const std::string& p)
    {
        Bytes b;
        FILE* f = fopen(p.c_str(), "rb");
        if (!f) return b;
        int c;
        while ((c = fgetc(f)) != EOF) b.push_back(uint8_t(c));
        fclose(f);
        return b;
    }
    std::string Dir;
    PALETTE Pal;
};

TEST_F(FlcWriterFiles, WritesAStandardHeaderAndARingFrame)
{
    FlcWriter w;
    ASSERT_TRUE(w.Open(Dir + "/a.flc", 9, 5, 70));
    std::vector<uint8_t> a = TestPicture(9, 5, 1), b = TestPicture(9, 5, 2);
    ASSERT_TRUE(w.AddFrame(a.data(), 9, Pal));
    // The same palette is passed again on purpose; the second frame should then hold only its
    // picture chunk, which is checked at the end.
    ASSERT_TRUE(w.AddFrame(b.data(), 9, Pal));
    ASSERT_TRUE(w.Close());
    Bytes f = Read(Dir + "/a.flc");
    ASSERT_GE(f.size(), 128u);
    auto u16 = [&](size_t at) { return unsigned(f[at] | (f[at + 1] << 8)); };
    auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
    EXPECT_EQ(u32(0), f.size());
    EXPECT_EQ(u16(4), 0xAF12u);
    // The ring frame is not counted here: the header says 2 while the walk below finds three frame
    // chunks.
    EXPECT_EQ(u16(6), 2u);
    EXPECT_EQ(u16(8), 9u);
    EXPECT_EQ(u16(10), 5u);
    EXPECT_EQ(u16(12), 8u);
    EXPECT_EQ(u32(16), 70u);
    EXPECT_EQ(u32(80), 128u);
    // Walk the frame chunks: two frames, the ring frame, and nothing after.
    std::vector<unsigned> subChunks;
    size_t at = 128;
    while (at + 16 <= f.size()) {
        EXPECT_EQ(u16(at + 4), 0xF1FAu);
        EXPECT_EQ(u32(at) % 2, 0u) << "chunks keep even sizes";
        subChunks.push_back(u16(at + 6));
        // The size is 2 just after the second chunk was recorded and before the offset moves on,
        // so the offset is still that chunk's start.
        if (subChunks.size() == 2) {
            EXPECT_EQ(u32(84), at) << "second frame offset";
        }
        at += u32(at);
    }
    EXPECT_EQ(at, f.size());
    ASSERT_EQ(subChunks.size(), 3u);
    EXPECT_EQ(subChunks[0], 2u) << "palette and picture";
    EXPECT_EQ(subChunks[1], 1u) << "unchanged palette is not repeated";
}

TEST_F(FlcWriterFiles, FailuresLeaveNoFileBehind)
{
    std::vector<uint8_t> px = TestPicture(4, 4, 1);
    struct Case {
        const char* What;
        int W, H;
        bool AddWrongBitmap;
        bool AddNothing;
    } cases[] = {
        {"zero width", 0, 4, false, false},
        {"too tall", 4, 5000, false, false},
        {"bitmap of another size", 4, 4, true, false},
        {"no frames", 4, 4, false, true},
    };
    for (const Case& c : cases) {
        std::string path = Dir + "/bad.flc";
        FlcWriter w;
        bool opened = w.Open(path, c.W, c.H, 10);
        if (opened && c.AddWrongBitmap) {
            BITMAP* b = create_bitmap_ex(8, 5, 4);
            EXPECT_FALSE(w.AddFrame(b, Pal)) << c.What;
            // This picture has the right size, so only the earlier failure can make the writer
            // refuse it.
            EXPECT_FALSE(w.AddFrame(px.data(), 4, Pal)) << "stays failed: " << c.What;
            destroy_bitmap(b);
        }
        // The failure may show at Open or only at Close; Close is not called when Open has already
        // refused.
        EXPECT_FALSE(opened && w.Close()) << c.What;
        EXPECT_FALSE(w.Error().empty()) << c.What;
        // The writer is still alive here, so the file must be gone through the failing call and
        // not through its destructor.
        EXPECT_FALSE(Exists(path)) << c.What;
    }
    FlcWriter w;
    EXPECT_FALSE(w.Open(Dir + "/no/such/folder.flc", 4, 4, 10));
}

TEST_F(FlcWriterFiles, BitmapFramesMatchRawFrames)
{
    std::vector<uint8_t> px = TestPicture(6, 3, 4);
    BITMAP* b = create_bitmap_ex(8, 6, 3);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 6; x++) b->line[y][x] = px[size_t(y * 6 + x)];
    FlcWriter w1, w2;
    ASSERT_TRUE(w1.Open(Dir + "/1.flc", 6, 3, 10));
    ASSERT_TRUE(w2.Open(Dir + "/2.flc", 6, 3, 10));
    // One writer takes the bitmap and the other the raw pixels with a row step of 6; the files
    // must then agree in header and chunks, byte for byte.
    ASSERT_TRUE(w1.AddFrame(b, Pal));
    ASSERT_TRUE(w2.AddFrame(px.data(), 6, Pal));
    ASSERT_TRUE(w1.Close());
    ASSERT_TRUE(w2.Close());
    EXPECT_EQ(Read(Dir + "/1.flc"), Read(Dir + "/2.flc"));
    destroy_bitmap(b);
}

} // namespace
