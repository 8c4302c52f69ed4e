/*
 * Checks the input recorder and its replay. In RecordMode 1 the key and touch reads append records
 * to rec.dat in the current directory; in RecordMode 2 the same calls take their input from
 * KGlob.PlaybackFile, until the data ends or makes no sense and the mode falls back to 0. The
 * fixture moves each test into a folder from TempDir, and the tests read or build the bytes by
 * hand, which fixes the layout: the input, then a four-byte little-endian time.
 */
#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "InputTestEnv.h"
#include "MouseManager.h"
#include "TouchInput.h"
#include "hostkit.h"
#include "kglob.h"

using namespace input_test;

namespace {

std::vector<uint8_t> Bytes(const std::string& path)
{
    const std::string s = ReadText(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

uint32_t Le32(const uint8_t* p)
{
    // The top byte is made unsigned before the shift, since 0x80 << 24 does not fit an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void PutLe32(std::string& s, uint32_t v)
{
    // The cast keeps the low 8 bits of each shift: 500 (0x1F4) becomes F4 01 00 00.
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
}

class Recording : public ::testing::Test {
protected:
    void SetUp() override
    {
        Reset();
        dir = TempDir();
        // getcwd returns the buffer it was given on success. The old directory has to be saved
        // before the chdir, as TearDown goes back to it.
        ASSERT_EQ(getcwd(cwd, sizeof cwd), cwd);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        KGlob.RecordPos = 0;
        KGlob.RecordBase = SystemTimer();
        PlaybackRestart();
    }
    void TearDown() override
    {
        KGlob.RecordMode = 0;
        if (KGlob.PlaybackFile) fclose(KGlob.PlaybackFile);
        KGlob.PlaybackFile = nullptr;
        // Comes after the clean-up because a failed ASSERT leaves the function at once.
        ASSERT_EQ(chdir(cwd), 0);
    }
    void Replay(const std::string& image)
    {
        WriteText(dir + "/play.dat", image);
        KGlob.PlaybackFile = fopen((dir + "/play.dat").c_str(), "rb");
        KGlob.RecordMode = 2;
        KGlob.RecordBase = SystemTimer();
    }

    std::string dir;
    char cwd[4096];
};

} // namespace

TEST_F(Recording, KeysAndTouchesAreAppendedAndReplayed)
{
    KGlob.Mouse.AddZone("GO", 0, 0, 100, 100);
    KGlob.RecordMode = 1;
    TypeKey('q' | (KEY_Q << 8));
    KGlob.System.CheckKey();
    MouseEventType e{40, 50, 1, 0};
    InsertQue(&e);
    EXPECT_STREQ(KGlob.Mouse.CheckLoc(0), "GO");
    // The key takes 2 bytes and a time, the touch three 4-byte numbers and a time: 6 + 16 = 22.
    EXPECT_EQ(KGlob.RecordPos, 22u);

    const auto rec = Bytes(dir + "/rec.dat");
    ASSERT_EQ(rec.size(), 22u);
    EXPECT_EQ(rec[0], 'q');
    EXPECT_EQ(rec[1], KEY_Q);
    const uint32_t keyTime = Le32(&rec[2]);
    EXPECT_EQ(Le32(&rec[6]), 40u);
    EXPECT_EQ(Le32(&rec[10]), 50u);
    EXPECT_EQ(Le32(&rec[14]), 1u);
    EXPECT_GE(Le32(&rec[18]), keyTime + 4); // each record waits 4 ms

    // Replay: the live input is replaced by the recorded one.
    KGlob.Mouse.CheckLoc(0);
    // The finger is lifted so that the replayed press is a new one. Recording is still on here,
    // but rec was read earlier, so nothing these calls append gets into the replay.
    e = {40, 50, 0, 0};
    InsertQue(&e);
    KGlob.Mouse.CheckLoc(0);
    Replay(std::string(rec.begin(), rec.end()));
    // The same counter serves both directions; it now counts the bytes replayed and must reach 22
    // again.
    KGlob.RecordPos = 0;
    KGlob.System.CheckKey();
    EXPECT_EQ(KGlob.System.LastKey, 'q');
    EXPECT_EQ(KGlob.System.LastScancode, KEY_Q);
    EXPECT_STREQ(KGlob.Mouse.CheckLoc(0), "GO");
    EXPECT_EQ(KGlob.Mouse.LastX, 40);
    EXPECT_EQ(KGlob.RecordPos, 22u);
    EXPECT_EQ(KGlob.RecordMode, 2);
    // The stream is exhausted: replay ends and the live input comes back.
    testing::internal::CaptureStderr();
    KGlob.System.CheckKey();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Input replay stopped"), std::string::npos);
    EXPECT_EQ(KGlob.RecordMode, 0);
}

TEST_F(Recording, BadTimesStopTheReplayInsteadOfWaiting)
{
    struct Case {
        const char* what;
        uint32_t first, second;
    };
    // Each image holds two key records. The first is good, so 'a' proves that the replay began;
    // the second goes back from 500 to 100, or asks for a wait of 3000000000 ms, about 35 days.
    for (const Case c : {Case{"backwards", 500, 100}, Case{"far ahead", 10, 3000000000u}}) {
        std::string image;
        image += 'a';
        image += '\0';
        PutLe32(image, c.first);
        image += 'b';
        image += '\0';
        PutLe32(image, c.second);
        PlaybackRestart();
        Replay(image);
        KGlob.System.CheckKey();
        EXPECT_EQ(KGlob.System.LastKey, 'a') << c.what;
        testing::internal::CaptureStderr();
        KGlob.System.CheckKey();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Input replay stopped"), std::string::npos) << c.what;
        EXPECT_EQ(KGlob.RecordMode, 0) << c.what;
        // The refused record leaves no key behind, neither its own 'b' nor the earlier 'a'.
        EXPECT_EQ(KGlob.System.LastKey, 0) << c.what;
        fclose(KGlob.PlaybackFile);
        KGlob.PlaybackFile = nullptr;
    }
}

TEST_F(Recording, ATruncatedRecordEndsTheReplay)
{
    // Three bytes fall short of the 16 in a touch record. The answer is then the text "NULL",
    // which stands for no zone, not a null pointer.
    Replay(std::string("\x01\x02\x03", 3));
    testing::internal::CaptureStderr();
    EXPECT_STREQ(KGlob.Mouse.CheckLoc(0), "NULL");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(KGlob.RecordMode, 0);
}

// The recording file is written where the program runs, as root: a link
// planted at its name is not followed (the record is skipped), and a file it
// makes is not left writable by all under an open umask.
TEST_F(Recording, RecordingNeverWritesThroughALinkNorLeavesItsFileOpenToAll)
{
    const std::string victim = dir + "/victim";
    WriteText(victim, "keep");
    ASSERT_EQ(symlink(victim.c_str(), (dir + "/rec.dat").c_str()), 0);
    const uint8_t head[2] = {'q', KEY_Q};
    KGlob.RecordMode = 1;
    EXPECT_FALSE(RecordAppend(head, sizeof head));
    const auto kept = Bytes(victim);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep");
    // A skipped record must not be counted, or the position would run ahead of the file.
    EXPECT_EQ(KGlob.RecordPos, 0u);

    ASSERT_EQ(unlink((dir + "/rec.dat").c_str()), 0);
    // With a usual umask of 022 a file created as 0666 would also show 0644, so the mask is
    // cleared to reveal the mode asked for. It belongs to the whole process and is put back before
    // any check can leave the test.
    const mode_t saved = umask(0);
    const bool ok = RecordAppend(head, sizeof head);
    umask(saved);
    EXPECT_TRUE(ok);
    struct stat st { };
    ASSERT_EQ(lstat((dir + "/rec.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // The 2 bytes of head plus the 4-byte time that RecordAppend adds itself.
    EXPECT_EQ(Bytes(dir + "/rec.dat").size(), 6u);
}
