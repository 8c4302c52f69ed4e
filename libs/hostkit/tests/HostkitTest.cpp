/*
 * Checks the random generator, the millisecond clock and the file copy against the real system,
 * with real time and real files. The generator is one shared state, so the tests that draw from it
 * seed it first and do not depend on the order they run in. Each copy test works in its own
 * temporary directory and removes it as its last step.
 */
#include "hostkit.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

TEST(Hostkit, RandomIsReproducibleAfterReseed)
{
    Randomize(12345);
    int a[50];
    for (int& v : a) v = Random(1000);
    Randomize(12345);
    for (int v : a) EXPECT_EQ(v, Random(1000));
}

TEST(Hostkit, RandomStaysInRangeAndCoversIt)
{
    Randomize(7);
    bool seen[10] = {};
    // The fixed seed makes the draws the same on each run, so full coverage is not left to chance.
    // On average each of the ten values comes up 200 times.
    for (int i = 0; i < 2000; i++) {
        int v = Random(10);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 10);
        seen[v] = true;
    }
    for (bool s : seen) EXPECT_TRUE(s);
    EXPECT_EQ(Random(0), 0);
    EXPECT_EQ(Random(-5), 0);
    EXPECT_EQ(Random(1), 0);
}

TEST(Hostkit, TimerRises)
{
    // The timer's rise is held against the real time measured around it, so
    // a loaded machine pausing the test anywhere cannot make it fail.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point outerStart = Clock::now();
    const uint32_t a = SystemTimer();
    const Clock::time_point innerStart = Clock::now();
    usleep(20000);
    const Clock::time_point innerEnd = Clock::now();
    const uint32_t b = SystemTimer();
    const Clock::time_point outerEnd = Clock::now();
    const auto ms = [](Clock::duration d) {
        return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    };
    // One millisecond either way for the timer's whole-millisecond steps.
    EXPECT_GE(static_cast<int64_t>(b - a), ms(innerEnd - innerStart) - 1);
    // Readings of 10.9 and 31.0 ms count as 10 and 31, a rise of 21 where only 20 whole
    // milliseconds passed.
    EXPECT_LE(static_cast<int64_t>(b - a), ms(outerEnd - outerStart) + 1);
}

TEST(Hostkit, CopyFileCopiesAndFailsCleanly)
{
    char dir[] = "/tmp/hostkit-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string src = std::string(dir) + "/a", dst = std::string(dir) + "/b";
    FILE* f = fopen(src.c_str(), "wb");
    // Larger than CopyFile's 65536-byte buffer, so the copy takes several rounds; the single odd
    // byte would reveal shifted data.
    std::string data(200000, 'x');
    data[12345] = 'y';
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
    ASSERT_TRUE(CopyFile(src.c_str(), dst.c_str()));
    f = fopen(dst.c_str(), "rb");
    // Ten spare bytes let a copy that is too long show up.
    std::string back(data.size() + 10, 0);
    size_t n = fread(&back[0], 1, back.size(), f);
    fclose(f);
    back.resize(n);
    EXPECT_EQ(back, data);
    EXPECT_FALSE(CopyFile((std::string(dir) + "/missing").c_str(), dst.c_str()));
    EXPECT_FALSE(CopyFile(src.c_str(), (std::string(dir) + "/no/such/dir").c_str()));
    std::string cmd = std::string("rm -rf ") + dir;
    EXPECT_EQ(system(cmd.c_str()), 0);
}

// The tournament tables are copied as root: a link planted at the copy's
// name is refused and its file left alone, and the copy takes its source's
// mode whatever the umask or an older copy's mode.
TEST(Hostkit, CopyFileRefusesALinkAndKeepsTheSourcesMode)
{
    char dir[] = "/tmp/hostkit-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string src = std::string(dir) + "/table", dst = std::string(dir) + "/table.bak",
                      victim = std::string(dir) + "/victim";
    // chmod sets the exact mode afterwards, as the umask may narrow the one fopen gives.
    const auto write = [](const std::string& path, const char* text, mode_t mode) {
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs(text, f);
        fclose(f);
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
    };
    write(src, "players", 0600);
    write(victim, "keep", 0640);
    ASSERT_EQ(symlink(victim.c_str(), dst.c_str()), 0);
    // With no umask bits, a copy created with a wider mode than its source would show.
    const mode_t saved = umask(0);
    EXPECT_FALSE(CopyFile(src.c_str(), dst.c_str()));
    struct stat st { };
    ASSERT_EQ(stat(victim.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 4);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    ASSERT_EQ(unlink(dst.c_str()), 0);
    for (bool older : {false, true}) {
        if (older) write(dst, "an older copy", 0666);
        EXPECT_TRUE(CopyFile(src.c_str(), dst.c_str())) << older;
        // lstat looks at the name itself, so a link there would not pass for the copy. Size 7 also
        // proves that the older 13 bytes were cut off.
        ASSERT_EQ(lstat(dst.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << older;
        EXPECT_EQ(st.st_size, 7) << older;
    }
    umask(saved);
    EXPECT_EQ(system((std::string("rm -rf ") + dir).c_str()), 0);
}
