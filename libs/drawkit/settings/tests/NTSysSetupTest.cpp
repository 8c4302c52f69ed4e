/*
 * Drives NT_SysSetup against a 632-byte record file and checks it from both ends: the raw bytes on
 * disk and the values its accessors return. Most tests build an object, change it through its
 * setters and then read the file or build a second object, whose constructor loads what the first
 * one stored. Inner braces end one object's life before the next step looks at the file. The
 * dial-in numbers and update hours are not part of the stored data: the object reaches them in
 * KGlob.DialIn, so they change with that global and not with the file.
 */
#include "MachineRoot.h"
#include "NTSysSetup.h"
#include "TestMachine.h"
#include "kglob.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <ctime>

namespace {

class TournamentSetup : public TestMachine {
protected:
    std::string File() const { return Path("/var/orvel/rallyvanta/ntnvram.dat"); }
    // Puts the least significant byte first whatever the host's own byte order: 44 33 22 11 in the
    // file gives 0x11223344. The caller checks the size first, because ofs + 3 must lie inside the
    // vector and operator[] does not test it.
    static uint32_t U32(const std::vector<uint8_t>& f, size_t ofs)
    {
        return uint32_t(f[ofs]) | uint32_t(f[ofs + 1]) << 8 | uint32_t(f[ofs + 2]) << 16 | uint32_t(f[ofs + 3]) << 24;
    }
};

// Counts from 0 for January to 11 for December in local time, which is also how MonthlyCredits is
// indexed.
int ThisMonth()
{
    time_t now = time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    return t.tm_mon;
}

} // namespace

TEST_F(TournamentSetup, FreshMachineGetsA632ByteZeroRecord)
{
    {
        NT_SysSetup setup;
        EXPECT_TRUE(setup.HasFile());
        // Compares addresses: the object points at the global dial-in record and holds no copy of
        // it.
        EXPECT_EQ(setup.DialNumbers[0], KGlob.DialIn.AccessNumber);
        EXPECT_EQ(setup.UpdateHours, KGlob.DialIn.UpdateHours);
    }
    // All zero even though the object's links were set while it lived, so no memory address
    // reaches the file.
    EXPECT_EQ(ReadFile(File()), std::vector<uint8_t>(632, 0));
}

TEST_F(TournamentSetup, FieldsAreStoredAtTheirOffsetsLittleEndian)
{
    {
        NT_SysSetup s;
        s.UpdLocationInfo(1, "Harbour Bar");
        s.IncLifeTimePlayed(0x01020304);
        s.IncCurrentPlayed(5);
        s.IncLifeTimeCredits(6);
        s.IncCurrentCredits(7);
        // The arguments are time, error and retry count. The error 0xFE lands twice, at offset 300
        // as the last error and in the call's log entry.
        s.SetLastAttemptTime(0x11223344, 0xFE, 3);
        s.SetLastAttemptInfo(0x0A0B0C0D);
        s.SetSkipable(31, 2);
        s.SetLastRebootTime(0x55667788);
    }
    std::vector<uint8_t> f = ReadFile(File());
    ASSERT_EQ(f.size(), 632u);
    // Five 4-byte slots stand where the object keeps its links: four dial numbers from offset 0
    // and the update hours at 288. They are stored as zero.
    for (size_t link : {0, 4, 8, 12, 288}) EXPECT_EQ(U32(f, link), 0u) << "link slot " << link;
    // Location texts take 64 bytes each from offset 16, so text 1 starts at 80 and the fourth ends
    // at 272, where the counters begin.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[16 + 64])), "Harbour Bar");
    EXPECT_EQ(U32(f, 272), 0x01020304u);
    EXPECT_EQ(U32(f, 276), 5u);
    EXPECT_EQ(U32(f, 280), 6u);
    EXPECT_EQ(U32(f, 284), 7u);
    EXPECT_EQ(U32(f, 292), 0x11223344u);
    EXPECT_EQ(f[300], 0xFE);
    // Item 31 sits at 332, directly before the log index at 333, so an index one higher would
    // overwrite it.
    EXPECT_EQ(f[301 + 31], 2);
    EXPECT_EQ(f[333], 1); // first attempt goes to entry 1
    // Log entries are 16 bytes each from offset 336, which puts entry 1 at 352.
    size_t entry = 336 + 16;
    EXPECT_EQ(U32(f, entry), 0x11223344u);
    EXPECT_EQ(f[entry + 8], 3);
    EXPECT_EQ(f[entry + 9], 0xFE);
    EXPECT_EQ(U32(f, entry + 12), 0x0A0B0C0Du);
    EXPECT_EQ(U32(f, 628), 0x55667788u);

    // Another machine reading the file sees the same fields; the link
    // words it finds are ignored.
    for (size_t link : {0, 4, 8, 12, 288}) f[link] = 0xFF;
    WriteFile(File(), f);
    NT_SysSetup again;
    EXPECT_STREQ(again.GetLocationInfo(1), "Harbour Bar");
    EXPECT_EQ(again.LifeTimePlayed(), 0x01020304u);
    // Index 0 means the newest call, not entry 0 of the log; here the newest is entry 1.
    EXPECT_EQ(again.GetIndexedAttemptInfo(0), 0x0A0B0C0DL);
    EXPECT_EQ(again.DialNumbers[3], KGlob.DialIn.ServerAddress);
    EXPECT_EQ(again.UpdateHours, KGlob.DialIn.UpdateHours);
}

TEST_F(TournamentSetup, CallLogIsARingOfFifteen)
{
    NT_SysSetup s;
    // The index moves on before the entry is written, so time 1001 goes to entry 1 and 1014 to
    // entry 14, leaving entry 0 for the next call.
    for (int i = 1; i <= 14; i++) s.SetLastAttemptTime(1000 + i, 0, 0);
    ASSERT_EQ(s.LogIndex, 14);
    s.SetLastAttemptTime(2000, 4, 2);
    EXPECT_EQ(s.LogIndex, 0);
    EXPECT_EQ(s.CallLog[0].AttemptTime, 2000);
    EXPECT_EQ(s.GetIndexedAttemptTime(0), 2000);
    // Indexed reads count back from LogIndex and wrap: with the index at 0, one call back is entry
    // 14 and fourteen back is entry 1.
    EXPECT_EQ(s.GetIndexedAttemptTime(1), 1014);  // entry 14
    EXPECT_EQ(s.GetIndexedAttemptTime(14), 1001); // the oldest
    EXPECT_EQ(s.GetIndexedRetryCount(0), 2);
    EXPECT_EQ(s.GetLastAttemptErr(), 4);

    // A success completes the current entry and does not open a new one, so the attempt time stays
    // at 2000 while the error 4 is cleared to 0.
    s.SetLastSuccessTime(2005);
    EXPECT_EQ(s.GetIndexedAttemptTime(0), 2000);
    EXPECT_EQ(s.GetIndexedSuccessTime(0), 2005);
    EXPECT_EQ(s.GetIndexedAttemptErr(0), 0);
    EXPECT_EQ(s.GetLastSuccessTime(), 2005);
}

TEST_F(TournamentSetup, OutOfRangeLogIndexFromTheFileStaysInTheRing)
{
    std::vector<uint8_t> f(632, 0);
    // Offset 333 holds the log index. A value of 200 used as it stands would reach far past the
    // fifteen entries.
    f[333] = 200;
    WriteFile(File(), f);
    NT_SysSetup s;
    EXPECT_GE(s.LogIndex, 0);
    EXPECT_LT(s.LogIndex, 15);
    s.SetLastAttemptTime(77, 0, 0);
    EXPECT_EQ(s.GetIndexedAttemptTime(0), 77);
}

TEST_F(TournamentSetup, RejectedSkipFlagWritesNothing)
{
    NT_SysSetup s;
    // Makes a write visible: the setter stores the whole record, so the 99 shows up at offset 272
    // as soon as anything is saved.
    s.LifeTimePlayedCount = 99; // changed in memory only
    s.SetSkipable(5, 3);
    EXPECT_EQ(s.ItemSkipable(5), 0);
    EXPECT_EQ(U32(ReadFile(File()), 272), 0u);
    // The flag value 2 is accepted where 3 was refused, and this save carries the 99 along.
    s.SetSkipable(5, 2);
    EXPECT_EQ(U32(ReadFile(File()), 272), 99u);
}

TEST_F(TournamentSetup, MonthlyCreditsClearTheMonthOnItsFirstBooking)
{
    int month = ThisMonth();
    NT_SysSetup s;
    // Gives the month before this one without going negative: January (0) becomes 11, June (5)
    // becomes 4.
    s.CreditsMonth = uint8_t((month + 11) % 12);
    s.MonthlyCredits[month] = 500; // a year old
    // The stored month differs from today's, so the old 500 is dropped before the 10 is added;
    // otherwise the total would be 510.
    s.IncMonthlyCredits(10);
    EXPECT_EQ(s.GetMonthlyCredits(uint8_t(month)), 10u);
    EXPECT_EQ(s.CreditsMonth, month);
    s.IncMonthlyCredits(5);
    EXPECT_EQ(s.GetMonthlyCredits(uint8_t(month)), 15u);
    // Valid months are 0 to 11; a month past the end reads as 0.
    EXPECT_EQ(s.GetMonthlyCredits(12), 0u);
}

TEST_F(TournamentSetup, ResetKeepsOrClearsTheLocationData)
{
    // The argument works the opposite way to this variable's name: 0 keeps the location data and 1
    // clears it.
    for (unsigned char keep : {0, 1}) {
        NT_SysSetup s;
        s.UpdLocationInfo(0, "Main Street 1");
        s.SetSkipable(3, 2);
        s.CreditsMonth = 4;
        s.MonthlyCredits[4] = 44;
        s.IncLifeTimePlayed(8);
        s.IncCurrentCredits(9);
        s.SetLastAttemptTime(1234, 5, 1);
        // Taken before the reset, so the reboot time that Reset stamps cannot be earlier.
        time_t before = time(nullptr);
        s.Reset(keep);
        bool kept = keep == 0;
        EXPECT_STREQ(s.GetLocationInfo(0), kept ? "Main Street 1" : "");
        EXPECT_EQ(s.ItemSkipable(3), kept ? 2 : 0);
        EXPECT_EQ(s.CreditsMonth, kept ? 4 : 0);
        EXPECT_EQ(s.GetMonthlyCredits(4), kept ? 44u : 0u);
        // The counters and the call log are emptied in both rounds.
        EXPECT_EQ(s.LifeTimePlayed(), 0u);
        EXPECT_EQ(s.CurrentCredits(), 0u);
        EXPECT_EQ(s.GetIndexedAttemptTime(0), 0);
        EXPECT_EQ(s.LogIndex, 0);
        EXPECT_GE(s.GetLastRebootTime(), long(before));
        // A second object loads the file, which shows that Reset stored its result and did not
        // only change memory.
        NT_SysSetup reread;
        EXPECT_STREQ(reread.GetLocationInfo(0), kept ? "Main Street 1" : "");
    }
}

TEST_F(TournamentSetup, ClearingKeepsLifetimeCountersAndCurrentBookClears)
{
    {
        NT_SysSetup s;
        s.IncLifeTimePlayed(12);
        s.IncLifeTimeCredits(34);
        s.IncCurrentPlayed(5);
        s.IncCurrentCredits(6);
        s.UpdLocationInfo(2, "Kept?");
    }
    // Works on the file while no object is alive. The lifetime counters 12 and 34 survive; the
    // current counters and the location text do not.
    NTNVClear(1);
    {
        NT_SysSetup s;
        EXPECT_EQ(s.LifeTimePlayed(), 12u);
        EXPECT_EQ(s.LifeTimeCredits(), 34u);
        EXPECT_EQ(s.CurrentPlayed(), 0u);
        EXPECT_STREQ(s.GetLocationInfo(2), "");
        s.IncCurrentPlayed(3);
        s.IncCurrentCredits(4);
        // Clears the 3 and the 4 just booked and leaves the lifetime totals alone.
        s.ClrCurrentBook();
    }
    NT_SysSetup s;
    EXPECT_EQ(s.CurrentPlayed(), 0u);
    EXPECT_EQ(s.CurrentCredits(), 0u);
    EXPECT_EQ(s.LifeTimeCredits(), 34u);
}

TEST_F(TournamentSetup, LongLocationTextIsCutAndHoursComeFromTheDialInRecord)
{
    NT_SysSetup s;
    std::string longText(100, 'x');
    s.UpdLocationInfo(3, longText.c_str());
    // A 64-byte slot holds 63 characters and the terminating zero.
    EXPECT_EQ(strlen(s.GetLocationInfo(3)), 63u);
    // Changed after the object was built and still seen, because the hours are read through the
    // link. Hour 24 is outside 0 to 23 and answers 0.
    KGlob.DialIn.UpdateHours[7] = 1;
    EXPECT_EQ(s.IsUpdHour(7), 1);
    EXPECT_EQ(s.IsUpdHour(8), 0);
    EXPECT_EQ(s.IsUpdHour(24), 0);
}

TEST_F(TournamentSetup, UnwritableFolderLeavesACleanRecordAndNoCrash)
{
    WriteFile(Path("/var/orvel/rallyvanta"), {1}); // a file where the folder should be
    NT_SysSetup s;
    EXPECT_FALSE(s.HasFile());
    // Without a file the object still counts in memory.
    s.IncLifeTimePlayed(3);
    EXPECT_EQ(s.LifeTimePlayed(), 3u);
}

TEST_F(TournamentSetup, RecordIsPrivateAndNeverWrittenThroughALink)
{
    {
        NT_SysSetup fresh;
        EXPECT_TRUE(fresh.HasFile());
    }
    EXPECT_EQ(Mode(File()), 0600u);

    // A record an earlier version left readable by all is closed at the next
    // open.
    ASSERT_EQ(chmod(File().c_str(), 0644), 0);
    {
        NT_SysSetup again;
        EXPECT_TRUE(again.HasFile());
    }
    EXPECT_EQ(Mode(File()), 0600u);

    // A link in its place: the file it names stays as it was, and the
    // failure is said.
    const std::string victim = Root + "/victim";
    WriteFile(victim, {'k', 'e', 'e', 'p'});
    ASSERT_EQ(unlink(File().c_str()), 0);
    ASSERT_EQ(symlink(victim.c_str(), File().c_str()), 0);
    // Capturing starts before the object exists, since opening the record is what prints the
    // message.
    testing::internal::CaptureStderr();
    {
        NT_SysSetup linked;
        EXPECT_FALSE(linked.HasFile());
        // Tries a save while the link is in place; the linked file's four bytes must survive it.
        linked.IncLifeTimePlayed(5);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Tournament setup file"), std::string::npos) << err;
    EXPECT_EQ(ReadFile(victim), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
}

TEST_F(TournamentSetup, RecordThatCannotBeOpenedIsReported)
{
    // The trailing slash makes a folder at the record's own path. A folder cannot be opened for
    // writing even by root, so the test does not depend on who runs it.
    ASSERT_TRUE(MakeFolders(File() + "/"));
    testing::internal::CaptureStderr();
    {
        NT_SysSetup s;
        EXPECT_FALSE(s.HasFile());
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Tournament setup file " + File() + " cannot be opened"), std::string::npos) << err;
}
