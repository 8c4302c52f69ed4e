/*
 * Exercises the settings file, its backup and the choice between them at start-up. The file is
 * 65536 bytes: the 54780-byte image of NVRAMData, then filler, then a checksum in the last two
 * bytes. The backup holds the image alone and is vouched for by a separate check file. Tests put
 * these files into a chosen state, overwrite NVRAMData where leftovers could mislead, call the
 * load or save under test and compare bytes, log text and file modes. Expected sums and check
 * texts come from the reference functions of the test support, not from the code being tested.
 */
#include "CoreGlobals.h"
#include "NVRAMImage.h"
#include "TestMachine.h"

#include <cstring>
#include <dirent.h>
#include <unistd.h>

namespace {

class SettingsFile : public TestMachine {
protected:
    std::string File() const { return Path("/var/config/nvram.dat"); }
    std::string Backup() const { return Path("/home/zolt/var.bak/config/nvram.dat"); }
    std::string BackupCheck() const { return Path("/home/zolt/var.bak/config/nvram.dat.check"); }
    // Takes a backup that passed its check when the settings file was found zeroed.
    std::string KeptBeforeClear() const { return Path("/home/zolt/var.bak/config/nvram.dat.before-clear"); }
    // Takes a backup that its check did not vouch for, so the two kinds cannot be confused.
    std::string KeptUnvouched() const { return Path("/home/zolt/var.bak/config/nvram.dat.unvouched"); }
    std::string ErrorLog() const { return Path("/var/orvel/log"); }
    // Accepts several copies because a check may vouch for the new backup and the one before it at
    // the same time.
    void WriteCheck(const std::vector<std::vector<uint8_t>>& copies)
    {
        const std::string text = ReferenceBackupCheck(copies);
        WriteFile(BackupCheck(), std::vector<uint8_t>(text.begin(), text.end()));
    }
    std::string Text(const std::string& path) const
    {
        std::vector<uint8_t> bytes = ReadFile(path);
        return std::string(bytes.begin(), bytes.end());
    }
    // Low byte first, at a fixed place and not at the end of whatever was read, so the caller must
    // pass a full 65536-byte file.
    uint16_t StoredSum(const std::vector<uint8_t>& f) const { return uint16_t(f[65534] | (f[65535] << 8)); }
};

} // namespace

TEST_F(SettingsFile, MissingFileIsCreatedZeroedPrivateAndConsistent)
{
    // A value the new file cannot contain, so the 0 below proves that the image was replaced.
    NVRAMData.Credits = 9;
    NVRead(nullptr, 0);
    EXPECT_EQ(Size(File()), 65536);
    EXPECT_EQ(Mode(File()), 0600u);
    EXPECT_EQ(NVRAMData.Credits, 0); // the new file is the image now
    EXPECT_TRUE(NVCheckOK());
}

TEST_F(SettingsFile, ChecksumSumsSignedBytesOneTo65533)
{
    // Each case sets one byte in a zeroed file, so the expected sum is that byte as a signed
    // number in 16 bits: 0x80 is -128, stored as 0xFF80, and 0xFF is -1, stored as 0xFFFF. Offset
    // 65533 is the last byte summed; the two after it hold the sum itself.
    struct Case {
        size_t offset;
        uint8_t value;
        uint16_t sum;
    } cases[] = {
        {0, 0x7F, 0x0000},                        // byte 0 is not summed
        {1, 0x80, 0xFF80},                        // -128
        {9, 0x0A, 0x000A}, {65533, 0xFF, 0xFFFF}, // -1
        {60000, 0x01, 0x0001},                    // the filler counts too
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file(65536, 0);
        file[c.offset] = c.value;
        WriteFile(File(), file);
        FILE* f = fopen(File().c_str(), "rb+");
        ASSERT_NE(f, nullptr);
        NVUpdtChecksum(f);
        // Closing flushes the stream; reading the file back earlier could miss the new sum.
        fclose(f);
        std::vector<uint8_t> back = ReadFile(File());
        EXPECT_EQ(StoredSum(back), c.sum) << "offset " << c.offset;
        EXPECT_EQ(ReferenceChecksum(back), c.sum);
        EXPECT_TRUE(NVCheckOK());
        // Flips a bit in a summed byte other than the one under test. The sum moves by one and no
        // longer matches what is stored.
        back[c.offset == 1 ? 2 : 1] ^= 0x01;
        WriteFile(File(), back);
        EXPECT_FALSE(NVCheckOK());
    }
}

TEST_F(SettingsFile, SaveWritesTheWholeImageKeepsTheFillerAndItsBackup)
{
    NVClear();
    NVRAMData.LayoutVersion = NVRAM_LAYOUT_VERSION;
    NVRAMData.Credits = 1;
    NVRAMData.HiScores[50][0].Score = 1234; // block 8
    NVWrite(nullptr, 0);

    // Bytes the image does not hold: in the image they are put back from
    // memory, in the filler they are kept.
    std::vector<uint8_t> file = ReadFile(File());
    // Three offsets below 54780, each in a different 4096-byte block, to show that a save covers
    // the image throughout and not only the blocks that changed.
    const size_t inImage[] = {3 * 4096 + 100, 8 * 4096 + 5, 13 * 4096 + 10};
    for (size_t m : inImage) file[m] = 0xEE;
    file[60000] = 0xEE;
    WriteFile(File(), file);

    NVRAMData.Credits = 42;
    NVWrite(nullptr, 0);
    file = ReadFile(File());
    ASSERT_EQ(file.size(), 65536u);
    EXPECT_EQ(0, memcmp(file.data(), &NVRAMData, sizeof NVRAMData));
    // Zero is what memory holds at these places after NVClear.
    for (size_t m : inImage) EXPECT_EQ(file[m], 0) << "offset " << m;
    EXPECT_EQ(file[60000], 0xEE) << "the filler is never written";
    // The kept 0xEE counts as -18 in the sum, so the checksum has to be taken over the filler on
    // disk as well as the image.
    EXPECT_EQ(StoredSum(file), ReferenceChecksum(file));
    EXPECT_EQ(Mode(File()), 0600u);
    // The name a save uses for the new file until it takes the old one's place.
    EXPECT_FALSE(Exists(File() + ".new"));

    std::vector<uint8_t> copy = ReadFile(Backup());
    // Image only: neither the filler nor the checksum is copied.
    ASSERT_EQ(copy.size(), 54780u);
    EXPECT_EQ(0, memcmp(copy.data(), &NVRAMData, sizeof NVRAMData));
}

TEST_F(SettingsFile, SaveOnAMissingFileKeepsTheImageAndWritesItWhole)
{
    NVClear();
    NVRAMData.Credits = 7;
    NVRAMData.HiScores[100][9].Score = 99;
    NVWrite(nullptr, 0);
    ASSERT_EQ(unlink(File().c_str()), 0);

    // A load of a missing file would zero the image; a save must keep what is in memory and build
    // the file from it.
    NVWrite(nullptr, 0);
    EXPECT_EQ(NVRAMData.Credits, 7);
    EXPECT_EQ(NVRAMData.HiScores[100][9].Score, 99u);
    std::vector<uint8_t> file = ReadFile(File());
    ASSERT_EQ(file.size(), 65536u);
    EXPECT_EQ(Mode(File()), 0600u);
    // Unchanged since the last save, yet written: the new file had none of it.
    EXPECT_EQ(0, memcmp(file.data(), &NVRAMData, sizeof NVRAMData));
    EXPECT_TRUE(NVCheckOK());
}

TEST_F(SettingsFile, ShortFileNeverHalfOverwritesTheImage)
{
    NVRAMData.Credits = 5;
    NVRAMData.LayoutVersion = 10;
    NVRAMData.SystemVolume = 60;
    // Runs up to 54779, one byte short of the image, so a file that is nearly long enough is
    // refused too.
    for (size_t len : {size_t(0), size_t(10), size_t(4096), size_t(54779)}) {
        WriteFile(File(), std::vector<uint8_t>(len, 0x11));
        NVRead(nullptr, 0);
        EXPECT_EQ(NVRAMData.Credits, 5) << len;
        EXPECT_EQ(NVRAMData.SystemVolume, 60) << len;
    }
    char buffer[16];
    memset(buffer, 0x22, sizeof buffer);
    WriteFile(File(), std::vector<uint8_t>(8, 0x33));
    // Sixteen bytes are asked of an 8-byte file: the buffer stays untouched, not half filled. The
    // 8-byte request after it fits and succeeds.
    NVRead(buffer, 16);
    EXPECT_EQ(buffer[0], 0x22);
    NVRead(buffer, 8);
    EXPECT_EQ(buffer[0], 0x33);
}

TEST_F(SettingsFile, SaveOnAShortFileGrowsItAndPutsTheChecksumAtItsPlace)
{
    NVClear();
    // If the checksum were placed by the old length of 100, it would land inside the image; it
    // belongs at 65534.
    WriteFile(File(), std::vector<uint8_t>(100, 0x01));
    NVRAMData.Credits = 3;
    NVWrite(nullptr, 0);
    std::vector<uint8_t> file = ReadFile(File());
    ASSERT_EQ(file.size(), 65536u);
    EXPECT_EQ(StoredSum(file), ReferenceChecksum(file));
    EXPECT_TRUE(NVCheckOK());
}

TEST_F(SettingsFile, BackupIsWholePrivateAndLeavesNoTemporaryFile)
{
    NVRAMData.LayoutVersion = 10;
    NVRAMData.Credits = 77;
    NVBackup();
    std::vector<uint8_t> copy = ReadFile(Backup());
    ASSERT_EQ(copy.size(), 54780u);
    // Offset 32 is the low byte of Credits, which is enough for values up to 255.
    EXPECT_EQ(copy[32], 77);
    EXPECT_EQ(Mode(Backup()), 0600u);
    EXPECT_EQ(Mode(Path("/home/zolt/var.bak/config")), 0700u);
    EXPECT_EQ(Mode(Path("/home/zolt/var.bak")), 0700u);
    // Only the backup's own folders are closed to others; the home folder above them keeps the
    // usual mode.
    EXPECT_EQ(Mode(Path("/home/zolt")), 0755u);
    DIR* d = opendir(Path("/home/zolt/var.bak/config").c_str());
    ASSERT_NE(d, nullptr);
    int entries = 0;
    while (struct dirent* e = readdir(d))
        if (e->d_name[0] != '.') entries++;
    closedir(d);
    EXPECT_EQ(entries, 2) << "the backup and its check, no temporary file";
    EXPECT_EQ(Mode(BackupCheck()), 0600u);
    // This is the first backup, so the check has no earlier copy to vouch for and the second entry
    // is empty.
    EXPECT_EQ(Text(BackupCheck()), ReferenceBackupCheck({copy, {}}));
}

TEST_F(SettingsFile, StartUpTakesTheFirstGoodCopyAndSaysWhich)
{
    enum FileState { Good, Damaged, Empty, Half, Missing };
    enum BackupState { Whole, Short, Long, OldLayout, Uninitialised, None };
    struct Case {
        const char* what;
        FileState file;
        BackupState backup;
        NVLoadSource source;
        // Tells which copy was loaded, since the two files hold different credits.
        uint16_t credits; // 5 in the file, 9 in the backup
    } cases[] = {
        {"good file", Good, Whole, NVLoadSource::SettingsFile, 5},
        {"value changed behind the checksum", Damaged, Whole, NVLoadSource::Backup, 9},
        {"empty file", Empty, Whole, NVLoadSource::Backup, 9},
        {"half file", Half, Whole, NVLoadSource::Backup, 9},
        {"missing file", Missing, Whole, NVLoadSource::Backup, 9},
        {"short backup", Damaged, Short, NVLoadSource::Nothing, 5},
        {"long backup", Damaged, Long, NVLoadSource::Nothing, 5},
        {"old layout backup", Damaged, OldLayout, NVLoadSource::Nothing, 5},
        {"uninitialised backup", Missing, Uninitialised, NVLoadSource::Nothing, 0},
        {"no backup", Half, None, NVLoadSource::Nothing, 0},
    };
    for (const Case& c : cases) {
        NVClear();
        NVRAMData.Initialized = 1;
        NVRAMData.LayoutVersion = 10;
        NVRAMData.Credits = 5;
        NVRAMData.CoinCreditsLifetime = 500;
        // Saves the backup as well, which is why the case's own backup is put in place afterwards.
        NVWrite(nullptr, 0);
        std::vector<uint8_t> file = ReadFile(File());
        switch (c.file) {
        case Good:
            break;
        case Damaged:
            // One flipped bit shifts the sum by one while the length stays right, so only the
            // checksum can reveal it.
            file[36] ^= 1;
            break; // the checksum fails
        case Empty:
            file.clear();
            break;
        case Half:
            file.resize(32768);
            break;
        case Missing:
            break;
        }
        if (c.file == Missing)
            unlink(File().c_str());
        else
            WriteFile(File(), file);
        unlink(Backup().c_str());
        if (c.backup != None) {
            // 54781 is a single byte too long; the length has to match exactly.
            std::vector<uint8_t> backup(c.backup == Short ? 1000 : c.backup == Long ? 54781 : 54780, 0);
            // Byte 0 is the initialised mark and byte 9 carries the layout version, where 9 counts
            // as old and 10 as current.
            backup[0] = c.backup == Uninitialised ? 0 : 1;
            backup[9] = c.backup == OldLayout ? 9 : 10;
            backup[32] = 9;
            WriteFile(Backup(), backup);
            // The check always fits the backup just written, so a refusal here comes from its
            // length, layout or initialised mark and not from the check.
            WriteCheck({backup});
        }
        unlink(Path("/var/orvel/log").c_str());
        // Fills the image with a pattern so that fields the load leaves alone stand out as 0x44
        // bytes.
        memset(&NVRAMData, 0x44, sizeof NVRAMData);

        testing::internal::CaptureStderr();
        EXPECT_EQ(NVLoadGoodCopy(), c.source) << c.what;
        std::string err = testing::internal::GetCapturedStderr();
        // With no good copy, a damaged file of full length still leaves its own 5 credits in the
        // image, while a half or missing file leaves 0.
        EXPECT_EQ(NVRAMData.Credits, c.credits) << c.what;
        std::vector<uint8_t> log = ReadFile(Path("/var/orvel/log"));
        std::string logText(log.begin(), log.end());
        switch (c.source) {
        case NVLoadSource::SettingsFile:
            EXPECT_EQ(NVRAMData.Initialized, 1) << c.what;
            EXPECT_EQ(err, "") << c.what;
            // A normal start leaves no trace: no error text and no log file.
            EXPECT_FALSE(Exists(Path("/var/orvel/log"))) << c.what;
            break;
        case NVLoadSource::Backup:
            EXPECT_NE(err.find("restored from the backup"), std::string::npos) << c.what << err;
            EXPECT_NE(logText.find("restored from the backup"), std::string::npos) << c.what;
            // The settings file is whole again at once, holding the backup.
            EXPECT_TRUE(NVCheckOK()) << c.what;
            EXPECT_EQ(ReadFile(File())[32], 9) << c.what;
            break;
        case NVLoadSource::Nothing:
            EXPECT_NE(err.find("re-initialised"), std::string::npos) << c.what << err;
            EXPECT_NE(logText.find("re-initialised"), std::string::npos) << c.what;
            EXPECT_EQ(NVRAMData.Initialized, 0) << c.what;
            // A whole damaged file still lends its kept fields to the reset.
            EXPECT_EQ(NVRAMData.CoinCreditsLifetime, c.file == Damaged ? 500u : 0u) << c.what;
            break;
        }
    }
}

TEST_F(SettingsFile, LoadAndSaveApplyTheirCorrections)
{
    // The first five fields are what is saved, the want fields what a load must give. Volume is
    // held within 1 to 127, so 200 becomes 127 and -5 becomes 1, and a PIN of 0 becomes 2651. Free
    // play lifts 0 credits to 1 but leaves 3 alone.
    struct Case {
        int32_t volume;
        uint32_t pin;
        uint8_t freePlay, addCredits;
        uint16_t credits;
        int32_t wantVolume;
        uint32_t wantPin;
        uint8_t wantFreePlay;
        uint16_t wantCredits;
    } cases[] = {
        {0, 0, 0, 0, 0, 1, 2651, 0, 0}, {200, 123, 0, 0, 5, 127, 123, 0, 5},
        {-5, 0, 1, 0, 0, 1, 2651, 1, 1},                                    // free play shows one credit
        {50, 0, 1, 0, 3, 50, 2651, 1, 3}, {50, 0, 1, 1, 0, 50, 2651, 0, 0}, // add-credit turns free play off
    };
    for (const Case& c : cases) {
        testsupport::ResetCoreGlobals();
        NVRAMData.LayoutVersion = 10;
        NVRAMData.SystemVolume = c.volume;
        NVRAMData.QuickopPIN = c.pin;
        NVRAMData.Options[OptFreePlay] = c.freePlay;
        NVRAMData.Options[OptAddCredits] = c.addCredits;
        NVRAMData.Credits = c.credits;
        NVWrite(nullptr, 0);
        // Empties memory between save and load, so the values checked below come from the file.
        testsupport::ResetCoreGlobals();
        GetNVRAM();
        EXPECT_EQ(NVRAMData.SystemVolume, c.wantVolume);
        EXPECT_EQ(NVRAMData.QuickopPIN, c.wantPin);
        EXPECT_EQ(NVRAMData.Options[OptFreePlay], c.wantFreePlay);
        EXPECT_EQ(NVRAMData.Credits, c.wantCredits);
    }
    testsupport::ResetCoreGlobals();
    NVRAMData.Options[OptFreePlay] = 1;
    // The save applies the free-play credit too, and does so before writing: memory and file both
    // end up with 1.
    PutNVRAM();
    EXPECT_EQ(NVRAMData.Credits, 1);
    EXPECT_EQ(ReadFile(File())[32], 1);
}

TEST_F(SettingsFile, DateRangeIsTestedAgainstToday)
{
    // Dates are given as month-day-year. The ranges are wide enough that today falls inside the
    // first and outside the next two.
    EXPECT_TRUE(WithinDateRange("01-01-2000", "12-31-2999"));
    EXPECT_FALSE(WithinDateRange("03-27-2001", "03-31-2001"));
    EXPECT_FALSE(WithinDateRange("01-01-2999", "12-31-2999"));
    EXPECT_FALSE(WithinDateRange("garbage", "12-31-2999"));
    // Missing dates, like unreadable ones, count as outside the range.
    EXPECT_FALSE(WithinDateRange(nullptr, nullptr));
    // A file named after the old promotion grants nothing.
    FILE* f = fopen("c:\\ok", "w");
    // Backslash and colon are ordinary characters in a Linux file name, so this normally makes a
    // plain file in the current folder. Where that is not possible, the check is left out.
    if (f) {
        fclose(f);
        EXPECT_FALSE(WithinDateRange("03-27-2001", "03-31-2001"));
        unlink("c:\\ok");
    }
}

// The backup carries no checksum of its own; its check file does. A backup
// the check does not vouch for is never restored: a changed credits byte
// would otherwise be blessed with a fresh checksum in the settings file.
TEST_F(SettingsFile, ABackupIsRestoredOnlyWhenItsCheckVouchesForIt)
{
    enum Change { AsSaved, CreditsChanged, NoCheck, CheckOfAnother, OldCopyAfterACut };
    struct Case {
        const char* what;
        Change change;
        NVLoadSource source;
        uint16_t credits;
    } cases[] = {
        {"backup as saved", AsSaved, NVLoadSource::Backup, 5},
        {"credits byte changed 5 -> 69", CreditsChanged, NVLoadSource::Nothing, 0},
        {"no check file", NoCheck, NVLoadSource::Nothing, 0},
        {"check of another copy", CheckOfAnother, NVLoadSource::Nothing, 0},
        {"cut after the check, before the backup's rename", OldCopyAfterACut, NVLoadSource::Backup, 4},
    };
    for (const Case& c : cases) {
        NVClear();
        NVRAMData.Initialized = 1;
        NVRAMData.LayoutVersion = NVRAM_LAYOUT_VERSION;
        NVRAMData.Credits = 4;
        NVWrite(nullptr, 0);
        // The backup with 4 credits, kept for the case where power fails between two steps of the
        // next save.
        const std::vector<uint8_t> older = ReadFile(Backup());
        NVRAMData.Credits = 5;
        NVWrite(nullptr, 0);
        std::vector<uint8_t> backup = ReadFile(Backup());
        ASSERT_EQ(backup.size(), 54780u);
        switch (c.change) {
        case AsSaved:
            break;
        case CreditsChanged:
            // 69 is 5 with one more bit set (5 + 64). Length, layout and initialised mark all stay
            // valid, so the check is the only thing that can catch it.
            backup[32] = 69;
            WriteFile(Backup(), backup);
            break;
        case NoCheck:
            unlink(BackupCheck().c_str());
            break;
        case CheckOfAnother: {
            std::vector<uint8_t> other = backup;
            // The check is well formed but belongs to bytes that differ from the backup at one
            // place.
            other[100] ^= 1;
            WriteCheck({other});
            break;
        }
        case OldCopyAfterACut:
            // The check is written before the backup is replaced. After a cut in between, the new
            // check meets the old backup and must still accept it, which gives back 4 credits and
            // not 5.
            WriteFile(Backup(), older);
            break;
        }
        std::vector<uint8_t> file = ReadFile(File());
        // Forces the load past the settings file, so each case turns on the backup alone.
        file[36] ^= 1; // the settings file fails its checksum
        WriteFile(File(), file);
        // Leaves the log with nothing but what this load writes.
        unlink(ErrorLog().c_str());
        memset(&NVRAMData, 0x44, sizeof NVRAMData);

        testing::internal::CaptureStderr();
        EXPECT_EQ(NVLoadGoodCopy(), c.source) << c.what;
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.source == NVLoadSource::Backup) {
            EXPECT_EQ(NVRAMData.Credits, c.credits) << c.what;
            // A restored backup is also written to the settings file, so the next start finds a
            // good file there.
            EXPECT_EQ(ReadFile(File())[32], c.credits) << c.what;
        } else {
            EXPECT_EQ(NVRAMData.Initialized, 0) << c.what;
            // The altered credits must not slip into the image even though the load reports that
            // it found nothing.
            EXPECT_NE(NVRAMData.Credits, 69) << c.what;
            const char* said = "fails its check";
            EXPECT_NE(err.find(said), std::string::npos) << c.what << err;
            EXPECT_NE(Text(ErrorLog()).find("re-initialised"), std::string::npos) << c.what;
            EXPECT_NE(Text(ErrorLog()).find(said), std::string::npos) << c.what;
        }
    }
}

// A zero-filled settings file is the two-button clear, and it stands; a good
// backup found then is kept under another name, and the clear is in the
// error log, not only on the console.
TEST_F(SettingsFile, TheTwoButtonClearKeepsAGoodBackupAndIsLogged)
{
    for (bool goodBackup : {true, false}) {
        NVClear();
        NVRAMData.Initialized = 1;
        NVRAMData.LayoutVersion = NVRAM_LAYOUT_VERSION;
        NVRAMData.Credits = 7;
        NVWrite(nullptr, 0);
        const std::vector<uint8_t> backup = ReadFile(Backup());
        // Without its check the backup can no longer be vouched for, though its bytes are still
        // intact.
        if (!goodBackup) unlink(BackupCheck().c_str());
        unlink(KeptBeforeClear().c_str());
        unlink(ErrorLog().c_str());
        // Zero bytes sum to 0 and the stored checksum is 0 as well, so the file passes as good.
        // That is why the load reports the settings file as its source and does not bring the
        // credits back from the backup.
        WriteFile(File(), std::vector<uint8_t>(65536, 0));

        testing::internal::CaptureStderr();
        EXPECT_EQ(NVLoadGoodCopy(), NVLoadSource::SettingsFile);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(NVRAMData.Initialized, 0) << "the clear stands";
        EXPECT_EQ(NVRAMData.Credits, 0);
        const std::string log = Text(ErrorLog());
        EXPECT_NE(log.find("two-button clear"), std::string::npos) << log;
        EXPECT_NE(err.find("two-button clear"), std::string::npos) << err;
        if (goodBackup) {
            // Compared byte for byte: the copy kept aside is the backup exactly as it was before
            // the clear.
            EXPECT_EQ(ReadFile(KeptBeforeClear()), backup);
            EXPECT_EQ(Mode(KeptBeforeClear()), 0600u);
            EXPECT_NE(log.find(KeptBeforeClear()), std::string::npos) << log;
        } else {
            EXPECT_FALSE(Exists(KeptBeforeClear())) << "a backup that fails its check is not kept as good";
            EXPECT_EQ(ReadFile(KeptUnvouched()), backup) << "but it is kept, under its own name";
        }
    }
}

// The check file lost, emptied or overwritten while the backup is whole and
// the settings file unusable: the backup is not used, but before the start's
// re-initialisation and its first save replace it, it is kept aside as it
// was, and the error log and standard error say where.
TEST_F(SettingsFile, ABackupItsCheckDoesNotVouchForIsKeptAsideBeforeTheStartReplacesIt)
{
    enum CheckState { CheckMissing, CheckEmpty, CheckGarbage };
    enum FileState { FileDamaged, FileZeroed };
    // Three check states times two settings-file states give six rounds, each starting from a
    // fresh save.
    for (const CheckState check : {CheckMissing, CheckEmpty, CheckGarbage})
        for (const FileState fileState : {FileDamaged, FileZeroed}) {
            const std::string what = std::string(check == CheckMissing ? "check missing"
                                             : check == CheckEmpty     ? "check empty"
                                                                       : "check garbage")
                + (fileState == FileDamaged ? ", settings damaged" : ", settings zeroed");
            SCOPED_TRACE(what);
            NVClear();
            NVRAMData.Initialized = 1;
            NVRAMData.LayoutVersion = NVRAM_LAYOUT_VERSION;
            NVRAMData.Credits = 5;
            NVRAMData.CoinCreditsCurrent = 5;
            NVWrite(nullptr, 0);
            // The bytes that must turn up again under the other name at the end.
            const std::vector<uint8_t> good = ReadFile(Backup());
            ASSERT_EQ(good.size(), 54780u);
            switch (check) {
            case CheckMissing:
                unlink(BackupCheck().c_str());
                break;
            case CheckEmpty:
                WriteFile(BackupCheck(), {});
                break;
            case CheckGarbage:
                WriteFile(BackupCheck(), {0x6b, 0x6f, 0x72, 0x00, 0xff, 0x13, 0x37, 0x0a, 0x35, 0x20});
                break;
            }
            std::vector<uint8_t> file = ReadFile(File());
            if (fileState == FileDamaged)
                file[36] ^= 1; // the checksum fails
            else
                file.assign(65536, 0);
            WriteFile(File(), file);
            // Removed along with the log, because a copy left by the round before would let this
            // one pass.
            unlink(KeptUnvouched().c_str());
            unlink(ErrorLog().c_str());
            memset(&NVRAMData, 0x44, sizeof NVRAMData);

            testing::internal::CaptureStderr();
            // The result is not compared, because it depends on the file: a damaged one yields
            // Nothing, while a zeroed one passes its checksum and counts as the settings file.
            NVLoadGoodCopy();
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(NVRAMData.Initialized, 0) << "the unvouched backup is not used";
            // What the start does next: the re-initialisation's clear and its
            // first save, which replaces the backup.
            NVClear();
            NVRAMData.Initialized = 1;
            NVRAMData.LayoutVersion = NVRAM_LAYOUT_VERSION;
            NVWrite(nullptr, 0);
            // The new backup carries no credits, so it must differ from the old one. Without this
            // the test could pass with the old backup still in its first place.
            ASSERT_NE(ReadFile(Backup()), good) << "the save replaced the backup";

            // Read after the replacing save, which shows that the copy was set aside before that
            // save and is not touched by it.
            EXPECT_EQ(ReadFile(KeptUnvouched()), good);
            EXPECT_EQ(Mode(KeptUnvouched()), 0600u);
            EXPECT_NE(err.find(KeptUnvouched()), std::string::npos) << err;
            EXPECT_NE(Text(ErrorLog()).find(KeptUnvouched()), std::string::npos) << Text(ErrorLog());
            // The other name is reserved for a backup that passed its check, so whoever finds a
            // file there can tell the two apart.
            EXPECT_FALSE(Exists(KeptBeforeClear())) << "an unvouched backup is not kept as a good one";
        }
}
