/*
 * Tests the public player calls end to end. Most tests build a clip in memory, write it with
 * FlcWriter into a scratch folder, play it by path and compare the player's bitmap and palette
 * with the clip; others use hand-built bytes for the older FLI form and for headers that must be
 * refused. The player's table is shared by the whole process, so the fixture empties it after each
 * test. Further tests cover slots, looping, timing, damaged files and play_fli.
 */
#include "FlcWriter.h"
#include "FlicBytes.h"
#include "FlicTestSupport.h"
#include "flic.h"

#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The expected content of a file. Index i means the same frame in both vectors, and a picture is
// stored row by row without padding, so pixel x, y is at y * W + x.
struct Clip {
    int W, H;
    std::vector<std::vector<uint8_t>> Pictures;
    std::vector<std::vector<RGB>> Palettes;
};

// Frames with a palette that changes on some frames and not on others.
Clip MakeClip(int w, int h, int frames, unsigned seed)
{
    Clip c{w, h, {}, {}};
    for (int i = 0; i < frames; i++) {
        c.Pictures.push_back(TestPicture(w, h, seed + unsigned(i)));
        std::vector<RGB> pal(PAL_SIZE);
        // Integer division gives frames the same palette in pairs: with seed 3 the palette seeds
        // run 3, 3, 14, 14, 25.
        TestPalette(pal.data(), int(seed) + (i / 2) * 11);
        c.Palettes.push_back(pal);
    }
    return c;
}

bool WriteClip(const std::string& path, const Clip& c, uint32_t ms)
{
    FlcWriter w;
    if (!w.Open(path, c.W, c.H, ms)) return false;
    for (size_t i = 0; i < c.Pictures.size(); i++)
        if (!w.AddFrame(c.Pictures[i].data(), c.W, c.Palettes[i].data())) return false;
    // Close has a result of its own, so a clip counts as written only once the file was finished.
    return w.Close();
}

// Compares the player's current frame and palette with frame i of the clip.
::testing::AssertionResult ShowsFrame(char* anim, const Clip& c, size_t i)
{
    // Looks only at what the player shows now; the caller must have decoded frame i first. The
    // index is 0-based, while the failure texts count from 1.
    BITMAP* b = get_fli_bitmap(anim);
    RGB* pal = get_fli_palette(anim);
    if (!b || !pal) return ::testing::AssertionFailure() << "no frame bitmap or palette";
    if (b->w != c.W || b->h != c.H || bitmap_color_depth(b) != 8)
        return ::testing::AssertionFailure() << "frame bitmap has the wrong shape";
    for (int y = 0; y < c.H; y++)
        for (int x = 0; x < c.W; x++)
            if (b->line[y][x] != c.Pictures[i][size_t(y * c.W + x)])
                return ::testing::AssertionFailure() << "frame " << i + 1 << " differs at " << x << "," << y;
    for (int k = 0; k < PAL_SIZE; k++)
        if (pal[k].r != c.Palettes[i][k].r || pal[k].g != c.Palettes[i][k].g || pal[k].b != c.Palettes[i][k].b)
            return ::testing::AssertionFailure() << "frame " << i + 1 << " palette differs at " << k;
    return ::testing::AssertionSuccess();
}

// Stands for the caller's 255-byte block. The conversion yields a writable char*, which selects
// the player's functions and not Allegro's const char* ones. A path of more than 254 characters
// would be cut short by snprintf.
struct Name {
    char Block[255] = {};
    explicit Name(const std::string& s) { snprintf(Block, sizeof Block, "%s", s.c_str()); }
    operator char*() { return Block; }
};

class FlicPlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallAllegroOnce();
        Dir = ScratchFolder();
    }
    void TearDown() override
    {
        // Closes whatever a test left open, so the next one starts with an empty table, and does
        // so before the files are removed.
        close_all_fli();
        std::string cmd = "rm -rf '" + Dir + "'";
        if (system(cmd.c_str()) != 0) ADD_FAILURE() << "could not remove " << Dir;
    }
    std::string Dir;
};

TEST_F(FlicPlayer, DecodesWrittenFramesPixelExactWithTheirPalettes)
{
    // Odd width so run-length lines end on single pixels.
    Clip clip = MakeClip(37, 23, 5, 3);
    ASSERT_TRUE(WriteClip(Dir + "/a.flc", clip, 40));
    Name a(Dir + "/a.flc");
    ASSERT_EQ(open_fli(a), 0);
    EXPECT_EQ(get_fli_width(a), 37);
    EXPECT_EQ(get_fli_height(a), 23);
    EXPECT_EQ(get_fli_frame_count(a), 5);
    EXPECT_EQ(get_fli_frame_time(a), 40);
    // Opening decodes no frame yet; the number becomes 1 with the first successful step.
    EXPECT_EQ(get_fli_frame(a), 0);
    for (size_t i = 0; i < clip.Pictures.size(); i++) {
        ASSERT_EQ(next_fli_frame(a, 0), 0) << "frame " << i + 1;
        EXPECT_EQ(get_fli_frame(a), int(i) + 1);
        EXPECT_TRUE(ShowsFrame(a, clip, i));
    }
}

TEST_F(FlicPlayer, KeepsSeveralAnimationsApart)
{
    Clip one = MakeClip(16, 9, 3, 10), two = MakeClip(21, 12, 4, 90);
    ASSERT_TRUE(WriteClip(Dir + "/one.flc", one, 30));
    ASSERT_TRUE(WriteClip(Dir + "/two.flc", two, 60));
    Name a(Dir + "/one.flc"), b(Dir + "/two.flc");
    ASSERT_EQ(open_fli(a), 0);
    ASSERT_EQ(open_fli(b), 0);
    EXPECT_NE(get_flic_index(a), get_flic_index(b));
    EXPECT_LT(get_flic_index(a), FLI_SLOTS);
    EXPECT_LT(get_flic_index(b), FLI_SLOTS);
    // Another block holding the same path finds the same animation.
    Name a2(Dir + "/one.flc");
    EXPECT_EQ(get_flic_index(a2), get_flic_index(a));

    ASSERT_EQ(next_fli_frame(a, 0), 0);
    ASSERT_EQ(next_fli_frame(b, 0), 0);
    // The second animation is stepped once more than the first, so a shared position or bitmap
    // would show as a wrong frame below.
    ASSERT_EQ(next_fli_frame(b, 0), 0);
    EXPECT_TRUE(ShowsFrame(a, one, 0));
    EXPECT_TRUE(ShowsFrame(b, two, 1));
    EXPECT_EQ(get_fli_frame_time(b), 60);

    close_fli(a);
    EXPECT_EQ(get_flic_index(a), FLI_SLOTS);
    EXPECT_EQ(next_fli_frame(a, 0), FLI_NOT_OPEN);
    // Closing the first animation must leave this one's position alone: it goes on to its third
    // frame.
    ASSERT_EQ(next_fli_frame(b, 0), 0);
    EXPECT_TRUE(ShowsFrame(b, two, 2));

    close_all_fli();
    EXPECT_EQ(get_flic_index(b), FLI_SLOTS);
}

TEST_F(FlicPlayer, LoopsBackToTheFirstFrameOnlyWhenAsked)
{
    Clip clip = MakeClip(12, 7, 3, 44);
    ASSERT_TRUE(WriteClip(Dir + "/l.flc", clip, 20));
    Name a(Dir + "/l.flc");
    ASSERT_EQ(open_fli(a), 0);
    for (int i = 0; i < 3; i++) ASSERT_EQ(next_fli_frame(a, 0), 0);
    EXPECT_EQ(next_fli_frame(a, 0), FLI_EOF);
    EXPECT_EQ(get_fli_frame(a), 3);
    EXPECT_TRUE(ShowsFrame(a, clip, 2)) << "the end leaves the last frame standing";

    for (int round = 0; round < 2; round++)
        for (size_t i = 0; i < 3; i++) {
            // The first pass starts right after FLI_EOF, so the end is not a lasting stop: a step
            // with loop set goes on to frame 1.
            ASSERT_EQ(next_fli_frame(a, 1), 0);
            EXPECT_EQ(get_fli_frame(a), int(i) + 1);
            EXPECT_TRUE(ShowsFrame(a, clip, i)) << "round " << round;
        }
}

TEST_F(FlicPlayer, OpeningAnOpenNameStartsItAgain)
{
    Clip clip = MakeClip(8, 8, 3, 5);
    ASSERT_TRUE(WriteClip(Dir + "/r.flc", clip, 20));
    Name a(Dir + "/r.flc");
    ASSERT_EQ(open_fli(a), 0);
    int slot = get_flic_index(a);
    ASSERT_EQ(next_fli_frame(a, 0), 0);
    ASSERT_EQ(next_fli_frame(a, 0), 0);
    ASSERT_EQ(open_fli(a), 0);
    // The reopened name keeps its slot, so an index read earlier still holds.
    EXPECT_EQ(get_flic_index(a), slot);
    EXPECT_EQ(get_fli_frame(a), 0);
    ASSERT_EQ(next_fli_frame(a, 0), 0);
    EXPECT_TRUE(ShowsFrame(a, clip, 0));
}

TEST_F(FlicPlayer, TimerCountsDownTheFrameTime)
{
    Clip clip = MakeClip(4, 4, 2, 1);
    ASSERT_TRUE(WriteClip(Dir + "/t.flc", clip, 400));
    Name a(Dir + "/t.flc");
    ASSERT_EQ(open_fli(a), 0);
    EXPECT_EQ(get_fli_timer(a), 0) << "the first frame is due at once";
    ASSERT_EQ(next_fli_frame(a, 0), 0);
    // Taken before the timer is read, so the time measured from here is no shorter than the time
    // since that reading.
    const auto read = std::chrono::steady_clock::now();
    int left = get_fli_timer(a);
    // Generous lower bound: a loaded test machine may pause us a while.
    EXPECT_GT(left, 200);
    EXPECT_LE(left, 400);
    // It runs out once what was left has passed, not before, and then
    // stays out.
    for (const auto end = read + std::chrono::seconds(5);
         get_fli_timer(a) != 0 && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(get_fli_timer(a), 0);
    // Allows 20 ms of slack between the player's clock and this one: with 398 ms left, at least
    // 378 must have passed.
    EXPECT_GE(std::chrono::steady_clock::now() - read, std::chrono::milliseconds(left - 20));
    EXPECT_EQ(get_fli_timer(a), 0);
}

TEST_F(FlicPlayer, NamesThatAreNotOpenGetSafeAnswers)
{
    Name missing(Dir + "/none.flc");
    EXPECT_EQ(open_fli(missing), FLI_ERROR);
    EXPECT_EQ(get_flic_index(missing), FLI_SLOTS);
    EXPECT_EQ(next_fli_frame(missing, 1), FLI_NOT_OPEN);
    EXPECT_EQ(get_fli_bitmap(missing), nullptr);
    EXPECT_EQ(get_fli_palette(missing), nullptr);
    EXPECT_EQ(get_fli_width(missing), 0);
    EXPECT_EQ(get_fli_height(missing), 0);
    EXPECT_EQ(get_fli_frame_count(missing), 0);
    EXPECT_EQ(get_fli_frame_time(missing), 0);
    EXPECT_EQ(get_fli_timer(missing), 0);
    EXPECT_EQ(get_fli_frame(missing), 0);
    // Closing a name that is not open must simply do nothing.
    close_fli(missing);
    // The variable gives the null pointer the type char*, so the player's overloads are the ones
    // called.
    char* none = nullptr;
    EXPECT_EQ(get_flic_index(none), FLI_SLOTS);
    EXPECT_EQ(open_fli(none), FLI_ERROR);

    // A block with no terminator inside its 255 bytes is refused, not overread.
    char* block = new char[255];
    // The heap block is exactly 255 bytes long and filled to its end, so a memory checker can
    // notice a read of one byte more.
    memset(block, 'a', 255);
    EXPECT_EQ(open_fli(block), FLI_ERROR);
    EXPECT_EQ(get_flic_index(block), FLI_SLOTS);
    delete[] block;
}

TEST_F(FlicPlayer, FullTableRefusesTheNextNameUntilASlotIsFreed)
{
    Clip clip = MakeClip(2, 2, 1, 1);
    ASSERT_TRUE(WriteClip(Dir + "/s.flc", clip, 10));
    // Different spellings of one path are different names to the player.
    std::vector<std::unique_ptr<Name>> names;
    for (int i = 0; i <= FLI_SLOTS; i++) {
        std::string p = Dir;
        // Each "/." leaves the path pointing at the same file but changes its text. The longest
        // name adds 212 characters here and 6 for the file, so the folder's path may have at most
        // 36 if the name is to fit in 254.
        for (int k = 0; k < i; k++) p += "/.";
        names.push_back(std::make_unique<Name>(p + "/s.flc"));
    }
    for (int i = 0; i < FLI_SLOTS; i++) ASSERT_EQ(open_fli(*names[size_t(i)]), 0) << i;
    // Slots 0 to 105 are taken by now, so this 107th spelling finds none free.
    EXPECT_EQ(open_fli(*names[FLI_SLOTS]), FLI_ERROR);
    close_fli(*names[17]);
    EXPECT_EQ(open_fli(*names[FLI_SLOTS]), 0);
    // Slot 17 was the only free one, so the search for a free slot has to end there.
    EXPECT_EQ(get_flic_index(*names[FLI_SLOTS]), 17);
}

// A classic FLI: 64-level palette in two packets, a run-length first frame,
// a line delta, then a black frame with a palette change.
Bytes HandMadeFli()
{
    // The first packet sets entries 0 and 1. The second skips three more, 2 to 4, and sets entry
    // 5.
    Bytes color = Cat({Raw({2, 0}), Raw({0, 2, 10, 20, 30, 63, 0, 5}), Raw({3, 1, 1, 2, 3})});
    Bytes brun = Raw({1, 6, 1,            // 1 1 1 1 1 1
        2, 0xFD, 1, 2, 3, 3, 5,           // 1 2 3 5 5 5
        1, 0xFA, 0, 1, 2, 3, 4, 5});      // 0 1 2 3 4 5
    Bytes lc = Cat({Raw({1, 0, 2, 0}),    // from line 1, two lines
        Raw({2, 1, 2, 9, 9, 1, 0xFE, 7}), // 1 9 9 5 7 7
        Raw({1, 0, 0xFF, 8})});           // 8 1 2 3 4 5
    // Skips one entry and sets one, so only entry 1 changes to 5, 5, 5.
    Bytes color2 = Raw({1, 0, 1, 1, 5, 5, 5});
    return FlicFile(Header(0xAF11, 3, 6, 3, 7),
        {FrameChunk({Chunk(11, color), Chunk(15, brun)}), FrameChunk({Chunk(12, lc)}),
            FrameChunk({Chunk(13, {}), Chunk(11, color2)})});
}

TEST_F(FlicPlayer, PlaysAHandMadeFli)
{
    ASSERT_TRUE(WriteBytes(Dir + "/old.fli", HandMadeFli()));
    Name a(Dir + "/old.fli");
    ASSERT_EQ(open_fli(a), 0);
    // The header of this older form counts in 1/70 s: 7 * 1000 / 70 is 100 ms. The FLC files in
    // the other tests give milliseconds directly.
    EXPECT_EQ(get_fli_frame_time(a), 100) << "7 jiffies of 1/70 s";
    const uint8_t want[3][3][6] = {
        {{1, 1, 1, 1, 1, 1}, {1, 2, 3, 5, 5, 5}, {0, 1, 2, 3, 4, 5}},
        {{1, 1, 1, 1, 1, 1}, {1, 9, 9, 5, 7, 7}, {8, 1, 2, 3, 4, 5}},
        {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
    };
    for (int f = 0; f < 3; f++) {
        ASSERT_EQ(next_fli_frame(a, 0), 0) << f;
        BITMAP* b = get_fli_bitmap(a);
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 6; x++)
                EXPECT_EQ(b->line[y][x], want[f][y][x]) << "frame " << f + 1 << " at " << x << "," << y;
    }
    // Read after the third frame, so the values combine both palette chunks: entries 0 and 5 still
    // come from the first frame.
    RGB* pal = get_fli_palette(a);
    EXPECT_EQ(pal[0].r, 10);
    EXPECT_EQ(pal[0].g, 20);
    EXPECT_EQ(pal[0].b, 30);
    EXPECT_EQ(pal[1].r, 5) << "changed by the third frame";
    EXPECT_EQ(pal[1].b, 5);
    EXPECT_EQ(pal[4].r, 0) << "skipped by the second packet";
    EXPECT_EQ(pal[5].r, 1);
    EXPECT_EQ(pal[5].g, 2);
    EXPECT_EQ(pal[5].b, 3);
}

TEST_F(FlicPlayer, TruncatedFilesFailCleanlyAtTheDamagedFrame)
{
    Clip clip = MakeClip(20, 10, 3, 8);
    ASSERT_TRUE(WriteClip(Dir + "/full.flc", clip, 20));
    FILE* f = fopen((Dir + "/full.flc").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    Bytes full(1 << 16);
    full.resize(fread(full.data(), 1, full.size(), f));
    fclose(f);
    // Where each frame chunk starts, from the sizes in the file.
    std::vector<size_t> starts;
    // A chunk's size stands in its first bytes, so adding it leads to the next chunk. Three of the
    // four size bytes are enough for a file of at most 64 KB.
    for (size_t at = 128; at + 4 <= full.size(); at += size_t(full[at] | (full[at + 1] << 8) | (full[at + 2] << 16)))
        starts.push_back(at);
    ASSERT_GE(starts.size(), 4u) << "three frames and the ring frame";

    // Length is where the file is cut, and GoodFrames is how many steps must succeed before the
    // damage is met. A cut at 127 lacks one header byte and is refused; at 128 the header is
    // whole, so the file opens and fails at its first frame.
    struct Case {
        size_t Length;
        bool Opens;
        int GoodFrames;
    } cases[] = {
        {0, false, 0},
        {127, false, 0},
        {128, true, 0},
        {131, true, 0},
        {starts[1] - 1, true, 0},
        {starts[1] + 10, true, 1},
        {starts[2] + 20, true, 2},
    };
    for (const Case& c : cases) {
        Bytes cut(full.begin(), full.begin() + long(c.Length));
        ASSERT_TRUE(WriteBytes(Dir + "/cut.flc", cut));
        Name a(Dir + "/cut.flc");
        ASSERT_EQ(open_fli(a) == 0, c.Opens) << c.Length;
        if (!c.Opens) continue;
        for (int i = 0; i < c.GoodFrames; i++) ASSERT_EQ(next_fli_frame(a, 1), 0) << c.Length;
        // Loop is set here, so the test also shows that a damaged frame is not taken for the end
        // and does not lead back to frame 1.
        EXPECT_EQ(next_fli_frame(a, 1), FLI_ERROR) << c.Length;
        EXPECT_EQ(next_fli_frame(a, 1), FLI_ERROR) << "stays stopped, " << c.Length;
        // A failed step leaves the number at the last good frame.
        EXPECT_EQ(get_fli_frame(a), c.GoodFrames);
        close_fli(a);
    }
}

TEST_F(FlicPlayer, RefusesHeadersItCannotPlay)
{
    // The frame itself is valid, so a refusal can only come from the header in front of it.
    Bytes frame = FrameChunk({Chunk(13, {})});
    struct Case {
        const char* What;
        Bytes File;
    } cases[] = {
        {"bad magic", FlicFile(Header(0x1234, 1, 4, 4, 10), {frame})},
        {"no frames", FlicFile(Header(0xAF12, 0, 4, 4, 10), {frame})},
        {"zero width", FlicFile(Header(0xAF12, 1, 0, 4, 10), {frame})},
        {"huge size", FlicFile(Header(0xAF12, 1, 65535, 65535, 10), {frame})},
        {"depth 16",
            [&] {
                Bytes h = Header(0xAF12, 1, 4, 4, 10);
                // Byte 12 holds the colour depth, which Header sets to 8.
                h[12] = 16;
                return FlicFile(h, {frame});
            }()},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteBytes(Dir + "/h.flc", c.File));
        Name a(Dir + "/h.flc");
        EXPECT_EQ(open_fli(a), FLI_ERROR) << c.What;
        // A refused file must not occupy a slot.
        EXPECT_EQ(get_flic_index(a), FLI_SLOTS) << c.What;
    }
    // Chunks that are not frames (a prefix chunk) are stepped over.
    Bytes prefixed = FlicFile(Header(0xAF12, 1, 4, 4, 10), {Chunk(0xF100, Raw({1, 2, 3, 4})), frame});
    ASSERT_TRUE(WriteBytes(Dir + "/p.flc", prefixed));
    Name p(Dir + "/p.flc");
    ASSERT_EQ(open_fli(p), 0);
    EXPECT_EQ(next_fli_frame(p, 0), 0);
    // The frame number counts frames and not chunks: the picture is the second chunk in the file
    // but frame 1.
    EXPECT_EQ(get_fli_frame(p), 1);
}

// The callback takes no arguments, so its count has to live outside it. Set it to 0 before each
// play.
int Calls = 0;
int CountCalls()
{
    Calls++;
    return 0;
}
int StopAtThird()
{
    // Returns 0 twice and 42 on the third call; the count must start at 0 for that.
    return ++Calls == 3 ? 42 : 0;
}

TEST_F(FlicPlayer, PlaysIntoADeeperBitmapThroughTheFramePalette)
{
    Clip clip = MakeClip(10, 6, 3, 77);
    ASSERT_TRUE(WriteClip(Dir + "/p.flc", clip, 5));
    Name a(Dir + "/p.flc");
    // 16 bits per pixel sends play_fli through the branch that selects the frame's palette before
    // drawing.
    BITMAP* target = create_bitmap_ex(16, 10, 6);
    clear_to_color(target, 0);
    Calls = 0;
    EXPECT_EQ(play_fli(a, target, 0, CountCalls), 0);
    EXPECT_EQ(Calls, 3);
    EXPECT_EQ(get_flic_index(a), FLI_SLOTS) << "closed after playing";
    // The target keeps the last frame, so its top left pixel is looked up in the third picture and
    // then in that frame's palette. _rgb_scale_6 widens the components from 0..63 to the 0..255
    // that makecol16 expects.
    const RGB& c = clip.Palettes[2][clip.Pictures[2][0]];
    EXPECT_EQ(getpixel(target, 0, 0), makecol16(_rgb_scale_6[c.r], _rgb_scale_6[c.g], _rgb_scale_6[c.b]));

    // Looping play runs until the callback stops it and returns its value.
    Calls = 0;
    EXPECT_EQ(play_fli(a, target, 1, StopAtThird), 42);
    EXPECT_EQ(Calls, 3);
    // A play stopped by its callback must close the animation too, not only one that reached the
    // end.
    EXPECT_EQ(get_flic_index(a), FLI_SLOTS);
    destroy_bitmap(target);
}

} // namespace
