/*
 * Checks the tournament and location tables on two levels: through the table classes, and in the
 * stored bytes, so that a mistake made the same way in writing and in reading still shows. Tests
 * that use a table create it in the fixture's private machine root, then open it with a fresh
 * object before reading it back. Where a test needs stored contents that the classes did not
 * write, it deciphers one record in the file, alters it and puts it back. Record numbers count
 * from 1.
 */
#include <cstring>
#include <string>
#include <vector>

#include "CDBLocation.h"
#include "CDBTournament.h"
#include "TableTestSupport.h"

namespace {

class TournamentLocationTest : public TableTest {
protected:
    // Tournaments with the given statuses; IDs 101, 102, ...
    void MakeTournaments(const std::vector<int>& statuses)
    {
        // Record i + 1 gets ID 101 + i, so {2, 1, 2, 3, 2} puts IDs 101 to 105 in records 1 to 5.
        // The tests rely on this to tell IDs and record numbers apart.
        CDBTournament t;
        ASSERT_TRUE(t.Create());
        for (size_t i = 0; i < statuses.size(); i++) {
            ASSERT_TRUE(t.New_Record());
            t.ID = int32_t(101 + i);
            t.Status = statuses[i];
            ASSERT_TRUE(t.Write_Record());
        }
    }

    // Replaces the plaintext of a stored record's bytes [offset, offset+len).
    void PatchStored(
        const std::string& path, unsigned n, unsigned hl, unsigned rl, unsigned offset, const std::string& text)
    {
        // The offset counts the flag byte as 0, so the first field starts at 1. The flag is stored
        // plain and stays outside the cipher. The text must end within the record: offset plus its
        // size may not pass rl.
        std::vector<uint8_t> f = ReadBytes(path);
        std::vector<uint8_t> r = PlainRecord(f, n, hl, rl);
        memcpy(&r[offset], text.data(), text.size());
        Encrypt80bit(r.data() + 1, int(rl - 1));
        // The record goes back over its own place, so the file keeps its length. Record 3 of a
        // tournament table starts at 736 + 2 * 579 = 1894.
        std::copy(r.begin(), r.end(), f.begin() + hl + (n - 1) * rl);
        WriteBytes(path, f);
    }
};

TEST_F(TournamentLocationTest, TournamentKeepsEveryFieldAndClearsDummy)
{
    {
        CDBTournament t;
        ASSERT_TRUE(t.Create());
        // These are the 579 and 736 passed to PatchStored and PlainRecord below. If the layout
        // changes, those calls and the byte offsets used with them must change too.
        EXPECT_EQ(t.Header.RecordLength, 579);
        EXPECT_EQ(t.Header.HeaderLength, 32 + 32 * 22);
        ASSERT_TRUE(t.New_Record());
        t.ID = 123;
        t.Game = 17;
        t.Scope = 9;
        t.Status = TOURN_STATUS_RUNNING;
        // All 50 characters must come back, which shows that neither the stored field nor the
        // buffer with its terminator cuts the name short.
        snprintf(t.Name, sizeof t.Name, "%s", std::string(50, 'N').c_str());
        snprintf(t.Desc, sizeof t.Desc, "Spring league");
        snprintf(t.LastUpdt, sizeof t.LastUpdt, "20261214");
        t.Start = 1700000070;
        t.End = 1700600000;
        t.Credits = 3;
        t.TotPlays = 44;
        t.TotCredits = 132;
        // As an unsigned decimal this is 4294967295, ten digits, too long for the eight-character
        // field checked below.
        t.GameOpts = 0xFFFFFFFFu;
        t.RandSeed = 12345;
        t.SeedInc = 7;
        for (int i = 0; i < 3; i++) {
            snprintf(t.Prize[i], sizeof t.Prize[i], "Prize %d", i + 1);
            snprintf(t.Group[i], sizeof t.Group[i], "Group %d", i + 1);
        }
        t.ShowDate = 1699000000;
        ASSERT_TRUE(t.Write_Record());
    }
    // Dirty the DUMMY bytes on disk: a rewrite must clear them.
    const std::string path = Db("tourney.dbf");
    // Bytes 555 to 578 are the last 24 of the record. The table object above has gone out of
    // scope, so the file is changed between two users of it.
    PatchStored(path, 1, 736, 579, 555, "leftover");

    CDBTournament t;
    ASSERT_TRUE(t.Open());
    EXPECT_EQ(t.CurrentRecord, 1u);
    EXPECT_EQ(t.ID, 123) << "Open converts the record it read";
    ASSERT_TRUE(t.Read_Record(1));
    EXPECT_EQ(t.Game, 17);
    EXPECT_EQ(t.Scope, 0) << "not stored";
    EXPECT_EQ(t.Status, TOURN_STATUS_RUNNING);
    EXPECT_EQ(std::string(t.Name), std::string(50, 'N'));
    EXPECT_STREQ(t.Desc, "Spring league");
    EXPECT_STREQ(t.LastUpdt, "20261214");
    EXPECT_EQ(t.Start, 1700000040) << "seconds dropped";
    // The time is 20 seconds past a whole minute from the base, so 1700599980 comes back. ShowDate
    // below loses 40 seconds in the same way.
    EXPECT_EQ(t.End, 1700600000 - (1700600000 - 930000000) % 60);
    EXPECT_EQ(t.Credits, 3);
    EXPECT_EQ(t.TotPlays, 44);
    EXPECT_EQ(t.TotCredits, 132);
    EXPECT_EQ(t.GameOpts, 0xFFFFFFFFu);
    EXPECT_EQ(t.RandSeed, 12345u);
    EXPECT_EQ(t.SeedInc, 7u);
    EXPECT_STREQ(t.Prize[2], "Prize 3");
    EXPECT_STREQ(t.Group[1], "Group 2");
    EXPECT_EQ(t.ShowDate, 1699000000 - (1699000000 - 930000000) % 60);
    // No field is changed before this write, so it is the rewrite alone that has to replace
    // "leftover" with zero bytes.
    ASSERT_TRUE(t.Write_Record());

    std::vector<uint8_t> plain = PlainRecord(ReadBytes(path), 1, 736, 579);
    EXPECT_EQ(Text(plain, 223, 8), "      -1") << "a u32 of all bits set, as 32-bit machines store it";
    EXPECT_EQ(Text(plain, 175, 8), "20261214");
    EXPECT_EQ(Text(plain, 555, 24), std::string(24, '\0'));
    EXPECT_EQ(Text(plain, 183, 8), "12833334"); // (1700000070 - 930000000) / 60, remainder 30 dropped
}

TEST_F(TournamentLocationTest, StoredTimesAreWholeMinutesSinceTheBase)
{
    // Division towards zero makes the minute around the base nearly two minutes wide: -59 / 60 and
    // 59 / 60 both give 0, so 929999941 to 930000059 all read back as the base. A full -60 seconds
    // is needed to store -1.
    struct Case {
        time_t written;
        const char* stored;
        time_t read;
    } cases[] = {
        {930000000, "       0", 930000000},
        {930000059, "       0", 930000000},
        {929999941, "       0", 930000000}, // towards zero, not down
        {929999940, "      -1", 929999940},
        {930000060, "       1", 930000060},
    };
    for (const Case& c : cases) {
        // Eight characters and a terminator, so the padded text can be compared as a string.
        char field[9] = {};
        CDBase::ConvertToNumberField(field, CDBTournament::TimeToStored(c.written));
        EXPECT_STREQ(field, c.stored) << c.written;
        long minutes;
        CDBase::ConvertFromNumberField(field, minutes);
        EXPECT_EQ(CDBTournament::StoredToTime(minutes), c.read) << c.written;
    }
}

TEST_F(TournamentLocationTest, FindStatusWalksBothWays)
{
    MakeTournaments({2, 1, 2, 3, 2});
    CDBTournament t;
    ASSERT_TRUE(t.Open());

    std::vector<int> forward;
    // FIND_FIRST starts the search and FIND_NEXT goes on from the record last found, so nothing
    // may move the table's position between the calls.
    for (bool ok = t.Find_Status(2, FIND_FIRST); ok; ok = t.Find_Status(2, FIND_NEXT)) forward.push_back(t.ID);
    EXPECT_EQ(forward, (std::vector<int>{101, 103, 105}));

    std::vector<int> backward;
    for (bool ok = t.Find_Status(2, FIND_LAST); ok; ok = t.Find_Status(2, FIND_PREV)) backward.push_back(t.ID);
    EXPECT_EQ(backward, (std::vector<int>{105, 103, 101}));

    // Sets a known position, record 4, against which the refused modes are checked.
    ASSERT_TRUE(t.Find_Status(3, FIND_FIRST));
    EXPECT_EQ(t.CurrentRecord, 4u);
    // Records with status 2 exist, so a false result here comes from the mode and not from a
    // search that found nothing.
    for (unsigned char mode : {2, 3, 6}) {
        EXPECT_FALSE(t.Find_Status(2, mode)) << int(mode);
        EXPECT_EQ(t.CurrentRecord, 4u) << int(mode);
    }
    EXPECT_FALSE(t.Find_Status(7, FIND_FIRST));
}

TEST_F(TournamentLocationTest, FindIdPassesOverDeletedAndForeignForms)
{
    MakeTournaments({1, 2, 1});
    {
        // The inner scope ends this object before the file is patched and opened again.
        CDBTournament t;
        ASSERT_TRUE(t.Open());
        ASSERT_TRUE(t.Read_Record(2));
        ASSERT_TRUE(t.Delete());
    }
    // The service once wrote record 3's ID left-aligned: it does not match.
    PatchStored(Db("tourney.dbf"), 3, 736, 579, 1, "103     ");
    CDBTournament t;
    ASSERT_TRUE(t.Open());
    EXPECT_FALSE(t.Find_ID(102, 0)) << "deleted";
    // Stored numbers are padded on the left, so 103 is sought as "     103", which differs from
    // the patched "103     ".
    EXPECT_FALSE(t.Find_ID(103, 0)) << "compared on the stored text";
    ASSERT_TRUE(t.Find_ID(101, 0));
    EXPECT_EQ(t.CurrentRecord, 1u);
    EXPECT_FALSE(t.Read_Record(2));
    ASSERT_TRUE(t.Read_Record(3));
    EXPECT_EQ(t.ID, 103) << "yet reads as a number";
    // A second argument of 1 searches only after the current record, here the last one, while 0
    // searches from the start. ID 101 is in record 1 and is therefore missed.
    EXPECT_FALSE(t.Find_ID(101, 1)) << "nothing after the last record";
}

TEST_F(TournamentLocationTest, UpdateStatusChangesNothing)
{
    MakeTournaments({2});
    // The whole file is compared, so a change to the header would fail the test as well as one to
    // a record.
    const std::vector<uint8_t> before = ReadBytes(Db("tourney.dbf"));
    CDBTournament t;
    ASSERT_TRUE(t.Open());
    EXPECT_FALSE(t.Update_Status());
    EXPECT_EQ(ReadBytes(Db("tourney.dbf")), before);
}

TEST_F(TournamentLocationTest, LocationFieldsAndSearch)
{
    {
        CDBLocation l;
        ASSERT_TRUE(l.Create());
        const char* names[] = {"Alpha", "Beta", "Gamma"};
        for (int i = 0; i < 3; i++) {
            ASSERT_TRUE(l.New_Record());
            l.ID = 7 * (i + 1);
            snprintf(l.Name, sizeof l.Name, "%s", names[i]);
            snprintf(l.City, sizeof l.City, "%s", std::string(30, 'c').c_str());
            snprintf(l.State, sizeof l.State, "ON");
            snprintf(l.Country, sizeof l.Country, "Canada");
            ASSERT_TRUE(l.Write_Record());
        }
    }
    // A null name selects the default table file. A given name, as for the backup below, is placed
    // in the same database folder.
    CDBLocation l(nullptr);
    EXPECT_EQ(std::string(l.Path), Db("location.dbf"));
    ASSERT_TRUE(l.Open());
    ASSERT_TRUE(l.Find_ID(14, 0));
    EXPECT_STREQ(l.Name, "Beta");
    EXPECT_EQ(std::string(l.City), std::string(30, 'c'));
    EXPECT_STREQ(l.Country, "Canada");
    EXPECT_FALSE(l.Find_ID(7, 1)) << "7 lies before the current record";
    // Starting over with 0 returns to record 1, from which the search onwards for 21 can pass
    // record 2 and reach record 3.
    ASSERT_TRUE(l.Find_ID(7, 0));
    ASSERT_TRUE(l.Find_ID(21, 1));
    EXPECT_EQ(l.CurrentRecord, 3u);
    CDBLocation backup("location.bak");
    EXPECT_EQ(std::string(backup.Path), Db("location.bak"));
}

} // namespace
