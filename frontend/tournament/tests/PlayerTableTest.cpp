/*
 * Checks CDBPlayer at the level of file bytes: the player table and the index kept beside it,
 * which is rebuilt or repaired from the table when the two disagree. Tests fill the table through
 * MakePlayers, alter bytes of either file once that table object is gone, then open it again and
 * compare the result with expected bytes. Throughout, the header takes 736 bytes, a record 415 and
 * an index entry 25, with entry n belonging to record n. Repairs are announced on standard output,
 * so tests that provoke one capture it.
 */
#include <cstring>
#include <fcntl.h>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "CDBPlayer.h"
#include "TableTestSupport.h"

namespace {

struct Player {
    int32_t id, tempId;
    const char* handle;
    const char* pin;
};

class PlayerTableTest : public TableTest {
protected:
    // Call it once per test at most, since Create refuses a table that already exists. Records are
    // numbered from 1 in list order, and the local table object is gone on return, so the files
    // can then be altered directly.
    void MakePlayers(const std::vector<Player>& players)
    {
        CDBPlayer t;
        ASSERT_TRUE(t.Create());
        for (const Player& p : players) {
            ASSERT_TRUE(t.New_Record());
            t.ID = p.id;
            t.TempID = p.tempId;
            snprintf(t.Handle, sizeof t.Handle, "%s", p.handle);
            snprintf(t.PIN, sizeof t.PIN, "%s", p.pin);
            snprintf(t.City, sizeof t.City, "City of %s", p.handle);
            ASSERT_TRUE(t.Write_Record());
        }
    }

    // Marks record n as deleted. Delete acts on the current record, so the read has to come first;
    // the row stays in the file and keeps its number.
    void DeleteRecord(unsigned long n)
    {
        CDBPlayer t;
        ASSERT_TRUE(t.Open());
        t.Read_Record(n);
        ASSERT_TRUE(t.Delete());
    }

    // Builds the expected index entry by hand, independently of CDBPlayer: record number in bytes
    // 0 to 3, mark in 4, ID in 5 to 8, temporary ID in 9 to 12, handle in 13 to 24. Numbers are
    // stored low byte first, so 9999999 becomes 7F 96 98 00. The mark is a blank for a live record
    // and an asterisk for a deleted one.
    static std::vector<uint8_t> Entry(int32_t record, char mark, int32_t id, int32_t tempId, const char* handle)
    {
        std::vector<uint8_t> e(25, 0);
        for (int i = 0; i < 4; i++) {
            e[size_t(i)] = uint8_t(uint32_t(record) >> (8 * i));
            e[size_t(5 + i)] = uint8_t(uint32_t(id) >> (8 * i));
            e[size_t(9 + i)] = uint8_t(uint32_t(tempId) >> (8 * i));
        }
        e[4] = uint8_t(mark);
        // A handle of 12 characters fills its field with no terminating zero; a shorter one is
        // followed by the zeros the vector started with.
        memcpy(&e[13], handle, strnlen(handle, 12));
        return e;
    }

    static std::vector<uint8_t> Join(const std::vector<std::vector<uint8_t>>& parts)
    {
        std::vector<uint8_t> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    }

    // After SetUp: the machine root is the test's own.
    std::string TablePath() const { return Db("player.dbf"); }
    std::string IndexPath() const { return Db("player.idx"); }
};

// BOB has only a temporary ID, the others only a permanent one, so a mix-up of the two fields
// shows. LONGHANDLE12 has exactly 12 characters, the longest handle an entry can hold.
const std::vector<Player> kFour = {{5001, 0, "ACE", "1111"}, {0, 9999999, "BOB", "2222"}, {5003, 0, "CAROL", "3333"},
    {5004, 0, "LONGHANDLE12", "4444"}};

TEST_F(PlayerTableTest, CreateMakesAnEmptyTableAndIndex)
{
    CDBPlayer t;
    ASSERT_TRUE(t.Create());
    EXPECT_EQ(t.RecordCount(), 0u);
    EXPECT_EQ(std::string(t.IndexPath), IndexPath());
    // An empty table is the header alone, with no end marker after it. The index has no header at
    // all, so with no records it is a file of 0 bytes.
    EXPECT_EQ(ReadBytes(TablePath()).size(), 736u);
    EXPECT_EQ(access(IndexPath().c_str(), F_OK), 0);
    EXPECT_TRUE(ReadBytes(IndexPath()).empty());
    EXPECT_EQ(Mode(TablePath()), 0600u);
    EXPECT_EQ(Mode(IndexPath()), 0600u);
    CDBPlayer again;
    EXPECT_FALSE(again.Create());
}

TEST_F(PlayerTableTest, WriteStampsDatesAndWritesTheIndexEntry)
{
    MakePlayers(kFour);
    // Eight digits and the terminating zero.
    char today[9];
    CDBase::TodayText(today);
    ASSERT_EQ(strlen(today), 8u);

    std::vector<uint8_t> f = ReadBytes(TablePath());
    ASSERT_EQ(f.size(), 736u + 4 * 415u);
    // Offsets count from the record's deletion mark at 0: ID at 1, TEMPID at 9, HANDLE at 17, PIN
    // at 29. Numbers are set to the right in 8 columns, hence the blank before 9999999, while
    // handles are filled up with zero bytes.
    std::vector<uint8_t> plain = PlainRecord(f, 2, 736, 415);
    EXPECT_EQ(Text(plain, 308, 8), today) << "DATEADDED";
    EXPECT_EQ(Text(plain, 316, 8), today) << "LASTUPDATE";
    EXPECT_EQ(Text(plain, 9, 8), " 9999999");
    EXPECT_EQ(Text(plain, 17, 12), std::string("BOB") + std::string(9, '\0'));
    EXPECT_EQ(Text(plain, 29, 4), "2222");

    EXPECT_EQ(ReadBytes(IndexPath()),
        Join({Entry(1, ' ', 5001, 0, "ACE"), Entry(2, ' ', 0, 9999999, "BOB"), Entry(3, ' ', 5003, 0, "CAROL"),
            Entry(4, ' ', 5004, 0, "LONGHANDLE12")}));
}

TEST_F(PlayerTableTest, MissingIndexIsRebuiltWithDeletedEntriesMarked)
{
    MakePlayers(kFour);
    DeleteRecord(3);
    ASSERT_EQ(unlink(IndexPath().c_str()), 0);
    testing::internal::CaptureStdout();
    {
        // The inner scope ends the table object before the index is read back from disk.
        CDBPlayer t;
        ASSERT_TRUE(t.Open());
    }
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Generated Player Index file"), std::string::npos);
    EXPECT_EQ(ReadBytes(IndexPath()),
        Join({Entry(1, ' ', 5001, 0, "ACE"), Entry(2, ' ', 0, 9999999, "BOB"), Entry(3, '*', 5003, 0, "CAROL"),
            Entry(4, ' ', 5004, 0, "LONGHANDLE12")}));
    EXPECT_EQ(Mode(IndexPath()), 0600u);
}

TEST_F(PlayerTableTest, IndexOfTheWrongSizeIsRebuilt)
{
    MakePlayers(kFour);
    const std::vector<uint8_t> good = ReadBytes(IndexPath());
    // A sound index has 4 * 25 = 100 bytes; the sizes tried are 75, 99, 125 and 0. At 75 the
    // remaining three entries are still correct, yet the length alone has to trigger a full
    // rebuild.
    for (size_t size : {good.size() - 25, good.size() - 1, good.size() + 25, size_t(0)}) {
        std::vector<uint8_t> bad = good;
        bad.resize(size, 0xEE);
        WriteBytes(IndexPath(), bad);
        testing::internal::CaptureStdout();
        CDBPlayer t;
        ASSERT_TRUE(t.Open()) << size;
        EXPECT_NE(testing::internal::GetCapturedStdout().find("Generated Player Index file"), std::string::npos);
        EXPECT_EQ(ReadBytes(IndexPath()), good) << size;
    }
}

TEST_F(PlayerTableTest, HeaderCountDisagreeingWithTheFileIsRepaired)
{
    MakePlayers(std::vector<Player>(12, Player{1, 0, "P", "0000"}));
    const std::vector<uint8_t> good = ReadBytes(TablePath());
    struct Case {
        uint32_t count;
        // The file holds 12 records. The cases are a count that is too low, a right count with 100
        // stray bytes behind the records, and a count that is too high. The true number comes from
        // the file size: (5716 + 100 - 736) / 415 gives 12 whole records, and the rest is not one.
        size_t extraBytes;
    } cases[] = {{10, 0}, {12, 100}, {40, 0}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        // The count takes several bytes, low byte first. The values here are below 256, so
        // changing the first byte is enough.
        bad[4] = uint8_t(c.count);
        bad.resize(bad.size() + c.extraBytes, 0x55);
        WriteBytes(TablePath(), bad);
        testing::internal::CaptureStdout();
        CDBPlayer t;
        ASSERT_TRUE(t.Open()) << c.count;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("WriteDebugInfo: ERROR - Corrupt Player Database Header!"), std::string::npos) << c.count;
        EXPECT_NE(out.find("Rebuilding Player database header information."), std::string::npos);
        EXPECT_EQ(t.RecordCount(), 12u) << c.count;
        std::vector<uint8_t> now = ReadBytes(TablePath());
        EXPECT_EQ(now[4], 12) << c.count;
        // Only the bytes from 736 on are compared, because the header is meant to change.
        EXPECT_TRUE(std::equal(good.begin() + 736, good.end(), now.begin() + 736)) << "records untouched";
    }
}

TEST_F(PlayerTableTest, HeaderRebuildReportsAFailedWrite)
{
    MakePlayers({{1, 0, "ANN", "1111"}});
    CDBPlayer t;
    ASSERT_TRUE(t.Open());
    // A rebuild has to succeed first, so that the later failure can only come from the exchanged
    // descriptor.
    EXPECT_TRUE(t.Rebuild_Header());
    const int ro = open(Db("player.dbf").c_str(), O_RDONLY);
    ASSERT_GE(ro, 0);
    // Puts a read-only descriptor under the table's open stream. The stream keeps its number and
    // notices nothing until its buffered bytes are written out, so the rebuild has to check that
    // step too and not just the calls that fill the buffer.
    ASSERT_GE(dup2(ro, fileno(t.File)), 0);
    close(ro);
    EXPECT_FALSE(t.Rebuild_Header());
}

TEST_F(PlayerTableTest, PlayerHeaderIsNotLaidOverAnotherLayout)
{
    // A table with a different header length whose count is off: laying the
    // 736-byte player header over it would cut into its records.
    std::vector<uint8_t> f(32 + 32 * 2, 0);
    f[0] = 4;
    f[4] = 9; // counts 9 records, holds 1
    f[8] = uint8_t(f.size());
    // 415 is 0x019F, stored low byte first as 9F 01.
    f[10] = uint8_t(415 & 0xFF); // 415, as a player record
    f[11] = uint8_t(415 >> 8);
    const char* names[] = {"A", "B"};
    uint8_t lengths[] = {200, 214};
    // Field data starts at 1 because byte 0 of a record is its deletion mark.
    uint32_t offset = 1;
    for (int i = 0; i < 2; i++) {
        size_t at = 32 + 32 * size_t(i);
        f[at] = uint8_t(names[i][0]);
        f[at + 11] = 'C';
        f[at + 12] = uint8_t(offset);
        f[at + 16] = lengths[i];
        offset += lengths[i];
    }
    // One record of blanks; the blank in its first byte marks it as live.
    f.resize(f.size() + 415, 0x20);
    WriteBytes(TablePath(), f);
    testing::internal::CaptureStdout();
    CDBPlayer t;
    EXPECT_FALSE(t.Open());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadBytes(TablePath()), f);
}

TEST_F(PlayerTableTest, WrongIndexEntryIsRepairedOnRead)
{
    MakePlayers(kFour);
    std::vector<uint8_t> idx = ReadBytes(IndexPath());
    const std::vector<uint8_t> good = idx;
    // Entry 3 starts at byte 50, and its temporary ID 9 bytes on. The flip turns 0 into 1 and
    // leaves the length right, so opening the table does not rebuild the index and the damage is
    // still there for the read to find.
    idx[2 * 25 + 9] ^= 0x01; // record 3's TEMPID
    WriteBytes(IndexPath(), idx);
    testing::internal::CaptureStdout();
    {
        CDBPlayer t;
        ASSERT_TRUE(t.Open());
        ASSERT_TRUE(t.Read_Record(3));
        // Reading a record with a sound entry must neither rewrite nor report anything.
        ASSERT_TRUE(t.Read_Record(4));
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Repaired Player Index file record 3"), std::string::npos) << out;
    EXPECT_EQ(out.find("record 4"), std::string::npos) << out;
    EXPECT_EQ(ReadBytes(IndexPath()), good);
}

TEST_F(PlayerTableTest, DeletedRecordEntryIsRepairedFromTheRecordItself)
{
    MakePlayers(kFour);
    DeleteRecord(2);
    std::vector<uint8_t> idx = ReadBytes(IndexPath());
    // Entry 2 starts at byte 25, with its mark 4 bytes on.
    idx[25 + 4] = ' '; // entry still claims record 2 is live
    WriteBytes(IndexPath(), idx);
    testing::internal::CaptureStdout();
    CDBPlayer t;
    ASSERT_TRUE(t.Open());
    ASSERT_TRUE(t.Read_Record(1)); // typed fields now hold ACE
    // The read fails because the record is deleted, but its entry is still put right. The values
    // have to come from record 2 itself: the typed fields may still hold ACE, and an entry built
    // from them would give BOB's place the wrong ID and handle.
    EXPECT_FALSE(t.Read_Record(2));
    testing::internal::GetCapturedStdout();
    std::vector<uint8_t> now = ReadBytes(IndexPath());
    EXPECT_EQ(std::vector<uint8_t>(now.begin() + 25, now.begin() + 50), Entry(2, '*', 0, 9999999, "BOB"));
}

TEST_F(PlayerTableTest, HandleAndPinLookups)
{
    MakePlayers(kFour);
    CDBPlayer t;
    ASSERT_TRUE(t.Open());
    struct Case {
        const char* handle;
        const char* pin;
        bool found;
        uint32_t record;
    } cases[] = {
        {"CAROL", "3333", true, 3},
        {"carol", "3333", false, 0},
        {"CAROL", "3334", false, 0},
        {"CARO", "3333", false, 0},
        {"CAROLX", "3333", false, 0},
        {"LONGHANDLE12", "4444", true, 4},
        {"BOB", "22", false, 0},
        {"", "", false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.Find_Handle_And_Pin(c.handle, c.pin, 0), c.found) << c.handle << "/" << c.pin;
        if (c.found) {
            EXPECT_EQ(t.CurrentRecord, c.record);
            EXPECT_STREQ(t.Handle, c.handle);
        }
    }
    struct HandleCase {
        const char* handle;
        uint32_t record; // 0: not found
    } handles[] = {{"CAROL", 3}, {"carol", 0}, {"CARO", 0}, {"BOB", 2}, {"LONGHANDLE12", 4}, {"", 0}};
    for (const HandleCase& c : handles) {
        EXPECT_EQ(t.Find_Handle(c.handle), c.record != 0) << c.handle;
        if (c.record) {
            EXPECT_EQ(t.CurrentRecord, c.record) << c.handle;
        }
    }
    // Mode 0 searches by handle and mode 2 by ID. The result is a record number, and as records
    // start at 1, 0 means that nothing was found.
    EXPECT_EQ(t.Search_Index_File(0, "BOB", nullptr, 0), 2u);
    EXPECT_EQ(t.Search_Index_File(2, nullptr, nullptr, 9999999), 2u) << "TEMPID matches in the index";
    EXPECT_EQ(t.Search_Index_File(3, "BOB", "2222", 0), 0u) << "unknown mode";
    // The index search accepts 9999999 as BOB's temporary ID, but Find_ID compares the record's
    // own ID, which is 0, and turns him down.
    EXPECT_FALSE(t.Find_ID(9999999)) << "the record's ID must still equal";
    ASSERT_TRUE(t.Find_ID(5003));
    EXPECT_STREQ(t.Handle, "CAROL");
}

TEST_F(PlayerTableTest, LiveRecordFoundPastADeletedOneAndAStaleEntry)
{
    // Records 1 and 3 share handle and PIN, so a search that stopped at the deleted first one
    // would lock out the live player.
    MakePlayers({{1, 0, "DUP", "1234"}, {2, 0, "X", "0000"}, {3, 0, "DUP", "1234"}});
    DeleteRecord(1);
    {
        CDBPlayer t;
        ASSERT_TRUE(t.Open());
        ASSERT_TRUE(t.Find_Handle_And_Pin("DUP", "1234"));
        EXPECT_EQ(t.CurrentRecord, 3u);
        EXPECT_EQ(t.ID, 3);
    }
    // An entry that names the deleted record as live: the walk from there
    // still reaches record 3.
    std::vector<uint8_t> idx = ReadBytes(IndexPath());
    idx[4] = ' ';
    // Byte 54 is the mark of entry 3. With it set to deleted, both DUP entries are wrong, so the
    // index alone cannot lead to record 3; the records have to be read to tell which one is live.
    idx[2 * 25 + 4] = '*';
    WriteBytes(IndexPath(), idx);
    CDBPlayer t;
    ASSERT_TRUE(t.Open());
    ASSERT_TRUE(t.Find_Handle("DUP"));
    EXPECT_EQ(t.CurrentRecord, 3u);
}

TEST_F(PlayerTableTest, NewRecordsGetDistinctTemporaryIdsAfterDeletes)
{
    MakePlayers(kFour);
    std::set<int32_t> temp;
    for (int round = 0; round < 3; round++) {
        CDBPlayer t;
        ASSERT_TRUE(t.Open());
        // From the second round on record 1 is already deleted and this read reports failure, so
        // neither result is checked.
        t.Read_Record(1);
        t.Delete(); // a deleted record the table has just met
        // Deleted rows still count, so the number grows with each append: 4, 5 and 6 rows give
        // 9999995, 9999994 and 9999993. If deleted rows were reused or left out of the count, the
        // same ID would be handed out twice.
        const int32_t tempId = int32_t(9999999 - t.RecordCount());
        ASSERT_TRUE(t.New_Record());
        EXPECT_EQ(t.CurrentRecord, t.RecordCount() + 1) << "appended, never reused";
        char today[9];
        CDBase::TodayText(today);
        EXPECT_STREQ(t.DateAdded, today);
        t.TempID = tempId;
        snprintf(t.Handle, sizeof t.Handle, "NEW%d", round % 10); // distinct, never cut
        ASSERT_TRUE(t.Write_Record());
        EXPECT_TRUE(temp.insert(tempId).second) << tempId;
    }
    CDBPlayer t;
    ASSERT_TRUE(t.Open());
    EXPECT_EQ(t.RecordCount(), 7u);
    std::vector<int32_t> newPlayers;
    // Argument 0 starts the search and 1 goes on from the last hit. It yields players with a
    // temporary ID in record order: BOB first, then the three added here.
    for (bool ok = t.Find_New_Player(0); ok; ok = t.Find_New_Player(1)) newPlayers.push_back(t.TempID);
    EXPECT_EQ(newPlayers, (std::vector<int32_t>{9999999, 9999995, 9999994, 9999993}));
}

TEST_F(PlayerTableTest, MaxIdCountsLiveRecordsAndKeepsTheCurrentOne)
{
    // The highest ID, 90, belongs to the record deleted next, and -5 must not be taken for a huge
    // unsigned number, which leaves 70.
    MakePlayers({{40, 0, "A", "1"}, {90, 0, "B", "2"}, {-5, 0, "C", "3"}, {70, 0, "D", "4"}});
    DeleteRecord(2);
    CDBPlayer t;
    ASSERT_TRUE(t.Open());
    ASSERT_TRUE(t.Read_Record(3));
    EXPECT_EQ(t.Find_Max_ID(), 70);
    // The search reads through other records, so it has to return to record 3 and load its fields
    // again; a caller in the middle of editing a player depends on that.
    EXPECT_EQ(t.CurrentRecord, 3u);
    EXPECT_STREQ(t.Handle, "C");
}

TEST_F(PlayerTableTest, GarbageIndexOfTheRightSizeNeverMisleadsALogin)
{
    MakePlayers(kFour);
    // Four entries of the right total length, so opening the table has no reason to rebuild the
    // index.
    std::vector<uint8_t> idx(4 * 25);
    for (size_t i = 0; i < idx.size(); i++) idx[i] = uint8_t(i * 97 + 13);
    idx[4] = ' '; // a "live" entry with a wild record number
    // Entry 1 now looks like a live CAROL, but its record number is made of the bytes 13, 110, 207
    // and 48, which is 818900493 in a table of four records. The lookup has to reject that number
    // before using it.
    idx[13] = 'C', idx[14] = 'A', idx[15] = 'R', idx[16] = 'O', idx[17] = 'L', idx[18] = 0;
    WriteBytes(IndexPath(), idx);
    const std::vector<uint8_t> table = ReadBytes(TablePath());
    testing::internal::CaptureStdout();
    CDBPlayer t;
    ASSERT_TRUE(t.Open());
    EXPECT_FALSE(t.Find_Handle_And_Pin("CAROL", "3333"));
    // With the index in this state a search may miss a player who exists, but it must not return
    // someone else.
    EXPECT_FALSE(t.Find_Handle("ACE"));
    // Each read compares its record with the entry and rewrites the entry, so after four reads the
    // whole index is sound again.
    for (unsigned long n = 1; n <= 4; n++) EXPECT_TRUE(t.Read_Record(n));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(t.Find_Handle_And_Pin("CAROL", "3333")) << "the reads repaired the index";
    EXPECT_EQ(ReadBytes(TablePath()), table) << "the table itself is never written by a search";
}

} // namespace
