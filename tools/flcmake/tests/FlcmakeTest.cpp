/*
 * Runs the flcmake program as a separate process on small generated pictures and checks its exit
 * status and the file it leaves. Pixels and palettes follow a formula with a seed, so a decoded
 * frame can be checked by calculation and its seed tells which picture it came from. Each test
 * works in its own temporary directory.
 */
#include "flic.h"

#include <allegro.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

class Flcmake : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Static, so Allegro is installed once for the process although SetUp runs before every
        // test.
        static bool installed = false;
        if (!installed) install_allegro(SYSTEM_NONE, &errno, atexit);
        installed = true;
        // A writable array, since mkdtemp replaces the X characters in place.
        char dir[] = "/tmp/flcmake-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        Dir = dir;
    }
    void TearDown() override
    {
        // A failed ASSERT leaves the test body early, so an animation may still be open here; it
        // is closed before its file is deleted.
        close_all_fli();
        std::string cmd = "rm -rf '" + Dir + "'";
        if (system(cmd.c_str()) != 0) ADD_FAILURE() << "could not remove " << Dir;
    }
    // An 8-bit picture whose pixel x, y is (x + 3 y + seed) and whose palette
    // entry i is (i + seed) & 63 in every component.
    std::string Picture(const char* name, int w, int h, int seed, int depth = 8)
    {
        BITMAP* b = create_bitmap_ex(depth, w, h);
        PALETTE pal;
        // Components stay within Allegro's 0..63 range: entry 50 with seed 20 gives 70 & 63 = 6.
        for (int i = 0; i < PAL_SIZE; i++) pal[i].r = pal[i].g = pal[i].b = uint8_t((i + seed) & 63);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) putpixel(b, x, y, (x + 3 * y + seed) & 255);
        std::string path = Dir + "/" + name;
        EXPECT_EQ(save_bitmap(path.c_str(), b, pal), 0) << path;
        destroy_bitmap(b);
        return path;
    }
    int Run(const std::string& args)
    {
        std::string cmd = std::string(FLCMAKE_PATH) + " " + args + " 2>/dev/null";
        int st = system(cmd.c_str());
        // A program that did not exit normally gives -1, which matches no expected status.
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    bool Exists(const std::string& p)
    {
        struct stat st;
        return stat(p.c_str(), &st) == 0;
    }
    std::string Dir;
};

TEST_F(Flcmake, JoinsPcxAndBmpFramesWithTheirPalettes)
{
    // The odd width makes BMP rows carry padding, 12 stored bytes for 11 pixels.
    std::string a = Picture("a.pcx", 11, 5, 0), b = Picture("b.bmp", 11, 5, 7), c = Picture("c.pcx", 11, 5, 20);
    FILE* list = fopen((Dir + "/list").c_str(), "w");
    // The second newline adds a blank line, which must not count as a frame.
    fprintf(list, "%s\n\n", c.c_str());
    fclose(list);
    ASSERT_EQ(Run("-t 55 -l " + Dir + "/list " + Dir + "/out.flc " + a + " " + b), 0);

    char anim[255];
    snprintf(anim, sizeof anim, "%s/out.flc", Dir.c_str());
    ASSERT_EQ(open_fli(anim), 0);
    EXPECT_EQ(get_fli_frame_count(anim), 3);
    EXPECT_EQ(get_fli_frame_time(anim), 55);
    // Command-line frames come first and the listed one last, whatever the option order.
    const int seeds[] = {0, 7, 20};
    for (int seed : seeds) {
        ASSERT_EQ(next_fli_frame(anim, 0), 0);
        BITMAP* f = get_fli_bitmap(anim);
        RGB* pal = get_fli_palette(anim);
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 11; x++)
                ASSERT_EQ(f->line[y][x], (x + 3 * y + seed) & 255) << seed << " at " << x << "," << y;
        // With seed 20, entry 10 holds 30 and entry 200 holds 220 & 63 = 28.
        EXPECT_EQ(pal[10].r, (10 + seed) & 63);
        EXPECT_EQ(pal[200].b, (200 + seed) & 63);
    }
}

TEST_F(Flcmake, RefusesBadFramesAndLeavesNoOutput)
{
    std::string a = Picture("a.pcx", 8, 4, 0);
    std::string wide = Picture("wide.pcx", 9, 4, 0);
    std::string deep = Picture("deep.bmp", 8, 4, 0, 24);
    // Status 2 is for an unusable command line, 1 for a frame or list that fails. Where the second
    // frame is bad, the first has already started the output, so these cases also prove its
    // removal.
    struct Case {
        std::string Args;
        int Status;
    } cases[] = {
        {"", 2},
        {Dir + "/o.flc", 2},
        {"-t x " + Dir + "/o.flc " + a, 2},
        {Dir + "/o.flc " + a + " " + wide, 1},
        {Dir + "/o.flc " + a + " " + deep, 1},
        {Dir + "/o.flc " + a + " " + Dir + "/missing.pcx", 1},
        {"-l " + Dir + "/nolist " + Dir + "/o.flc", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.Args), c.Status) << c.Args;
        EXPECT_FALSE(Exists(Dir + "/o.flc")) << c.Args;
    }

    // A run that fails before writing anything leaves an older output alone.
    FILE* old = fopen((Dir + "/kept.flc").c_str(), "w");
    fputs("older animation", old);
    fclose(old);
    // The missing picture comes first here, so the output is never opened.
    EXPECT_EQ(Run(Dir + "/kept.flc " + Dir + "/missing.pcx " + a), 1);
    EXPECT_TRUE(Exists(Dir + "/kept.flc"));
}

} // namespace
