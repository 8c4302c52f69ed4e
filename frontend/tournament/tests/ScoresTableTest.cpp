/*
 * Checks the player score table, scores.dbf, through CDBPlayerScores and through the raw bytes of
 * its file. Tests lay out records with MakeScores, run one operation such as booking a score,
 * ranking a player or closing a tournament, and read the result back, often through a second table
 * object so that only what reached the disk counts. Records start at byte 1216 and are 425 bytes
 * long: a deletion flag in the clear, then 424 enciphered bytes. Totals, ranks and scores come in
 * three groups, and a total of -1 marks a group not in use.
 */
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <memory>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "CDBPlayerScores.h"
#include "TableTestSupport.h"

namespace {

// One record for MakeScores, with a total and a rank for each of the three groups.
struct ScoreRow {
    int32_t tourn, player;
    int32_t total[3];
    int32_t rank[3];
};

class ScoresTableTest : public TableTest {
protected:
    // Creates the table afresh and appends the rows in order, so row i becomes record i + 1. Each
    // record is marked dirty, which the dirty searches rely on. Without a name the rows go into
    // scores.dbf.
    void MakeScores(const std::vector<ScoreRow>& rows, const char* name = nullptr)
    {
        CDBPlayerScores t(name);
        ASSERT_TRUE(t.Create());
        for (const ScoreRow& r : rows) {
            ASSERT_TRUE(t.New_Record());
            t.TournID = r.tourn;
            t.PlayerID = r.player;
            t.Dirty = 1;
            snprintf(t.Handle, sizeof t.Handle, "P%d", r.player);
            for (int g = 0; g < 3; g++) {
                t.Total[g] = r.total[g];
                t.Rank[g] = r.rank[g];
            }
            ASSERT_TRUE(t.Write_Record());
        }
    }

    // Rank of group g of every record, in record order (deleted: 0).
    std::vector<int32_t> Ranks(int g)
    {
        // A deleted record cannot be read and yields 0, so that the positions in the list still
        // match the record numbers.
        std::vector<int32_t> ranks;
        CDBPlayerScores t;
        EXPECT_TRUE(t.Open());
        for (unsigned long n = 1; n <= t.RecordCount(); n++) ranks.push_back(t.Read_Record(n) ? t.Rank[g] : 0);
        return ranks;
    }

    std::string TablePath() const { return Db("scores.dbf"); }
};

TEST_F(ScoresTableTest, FieldsRoundTripAndDummyIsKept)
{
    {
        CDBPlayerScores t;
        ASSERT_TRUE(t.Create());
        EXPECT_EQ(t.Header.RecordLength, 425);
        // 32 bytes of file header and 37 field descriptors of 32 bytes make 1216, the offset of
        // record 1 used throughout these tests.
        EXPECT_EQ(t.Header.HeaderLength, 32 + 32 * 37);
        ASSERT_TRUE(t.New_Record());
        t.Dirty = 1;
        t.TournID = 123;
        t.PlayerID = 9999958;
        t.NewPlays = 2;
        t.NumPlays = 30;
        t.Language = 4;
        snprintf(t.Handle, sizeof t.Handle, "HANDLE");
        snprintf(t.City, sizeof t.City, "Town");
        snprintf(t.State, sizeof t.State, "State");
        snprintf(t.Location, sizeof t.Location, "%s", std::string(51, 'L').c_str());
        for (int g = 0; g < 3; g++) {
            // The third total is -1 to show that the unused mark survives as a number, stored as
            // right-aligned text.
            t.Total[g] = g == 2 ? -1 : 100 * (g + 1);
            t.Rank[g] = g + 1;
            for (int k = 0; k < 5; k++) t.Score[g][k] = uint32_t(1000 * (g + 1) - 10 * k);
        }
        // The largest 32-bit value: a signed conversion on the way out or back would turn it into
        // something else.
        t.Score[0][0] = 0xFFFFFFFFu;
        for (int k = 0; k < 5; k++) t.ScDate[k] = 1765700000 + k;
        ASSERT_TRUE(t.Write_Record());
    }
    // Bytes in DUMMY, put there by someone else: a rewrite keeps them.
    std::vector<uint8_t> f = ReadBytes(TablePath());
    std::vector<uint8_t> r = PlainRecord(f, 1, 1216, 425);
    EXPECT_EQ(r[1], 1) << "DIRTY is the byte itself";
    EXPECT_EQ(Text(r, 218, 8), "      -1");
    // A date is stored as ten digits closed by a zero byte.
    EXPECT_EQ(Text(r, 338, 11), std::string("1765700000\0", 11));
    memcpy(&r[393], "service-data", 12);
    // Enciphering starts at byte 1 and covers 424 bytes, since the deletion flag in byte 0 stays
    // readable.
    Encrypt80bit(r.data() + 1, 424);
    std::copy(r.begin(), r.end(), f.begin() + 1216);
    WriteBytes(TablePath(), f);

    CDBPlayerScores t;
    ASSERT_TRUE(t.Open());
    ASSERT_TRUE(t.Read_Record(1));
    EXPECT_EQ(t.Dirty, 1);
    EXPECT_EQ(t.TournID, 123);
    EXPECT_EQ(t.PlayerID, 9999958);
    EXPECT_EQ(t.NumPlays, 30);
    EXPECT_EQ(t.Language, 4);
    EXPECT_EQ(std::string(t.Location), std::string(51, 'L'));
    EXPECT_EQ(t.Total[2], -1);
    EXPECT_EQ(t.Score[0][0], 0xFFFFFFFFu);
    // From the loop above: 1000 * 2 - 10 * 4 = 1960.
    EXPECT_EQ(t.Score[1][4], 1960u);
    EXPECT_EQ(t.ScDate[4], 1765700004);
    // Changing a single field and writing the record back must leave the bytes that belong to no
    // member as they were read.
    t.NewPlays = 0;
    ASSERT_TRUE(t.Write_Record());
    r = PlainRecord(ReadBytes(TablePath()), 1, 1216, 425);
    EXPECT_EQ(Text(r, 393, 12), "service-data");
    EXPECT_EQ(Text(r, 18, 8), "       0");
}

// A group in use keeps its five best scores in falling order, and its total is their sum: 90 + 80
// + 70 + 60 + 50 = 350. Booking 75 puts it third, drops the 50 and raises the total by 25 to 375.
// A score has to beat the fifth to get in, and one equal to a kept score goes below it.
TEST_F(ScoresTableTest, CheckScoreBooksIntoTheGroupsInUse)
{
    struct Case {
        const char* what;
        int32_t totals[3];
        uint32_t score;
        bool changed;
        uint32_t group1[5];
        int32_t total1;
        int dateGroup; // group whose order the score times follow
        int at;        // where the new score lands
    } cases[] = {
        {"between", {350, -1, -1}, 75, true, {90, 80, 75, 70, 60}, 375, 0, 2},
        {"equal to the fifth", {350, -1, -1}, 50, false, {90, 80, 70, 60, 50}, 350, -1, 0},
        {"below all", {350, -1, -1}, 10, false, {90, 80, 70, 60, 50}, 350, -1, 0},
        {"ties go below", {350, -1, -1}, 80, true, {90, 80, 80, 70, 60}, 380, 0, 2},
        {"new best", {350, 350, 350}, 100, true, {100, 90, 80, 70, 60}, 400, 2, 0},
    };
    for (const Case& c : cases) {
        // Held by pointer so that the table can be closed before its file is removed at the end of
        // the pass.
        std::unique_ptr<CDBPlayerScores> owner(new CDBPlayerScores("case.dbf"));
        CDBPlayerScores& t = *owner;
        ASSERT_TRUE(t.Create()) << c.what;
        ASSERT_TRUE(t.New_Record());
        for (int g = 0; g < 3; g++) {
            t.Total[g] = c.totals[g];
            uint32_t s[5] = {90, 80, 70, 60, 50};
            for (int k = 0; k < 5; k++) t.Score[g][k] = c.totals[g] == -1 ? 0 : s[k];
        }
        // Recognisable times, one for each position, so that a shift shows. After an insert at
        // position 2 they must read 1000, 1001, the current time, 1002, 1003.
        for (int k = 0; k < 5; k++) t.ScDate[k] = 1000 + k;
        ASSERT_TRUE(t.Write_Record());
        const std::vector<uint8_t> before = ReadBytes(Db("case.dbf"));
        // Taken before the booking, as the lower bound for the time it stamps on the new score.
        const time_t start = time(nullptr);

        EXPECT_EQ(t.Check_Score(c.score), c.changed) << c.what;
        // Opened while the first object is still open: Check_Score must have written the record
        // itself, without a further Write_Record.
        CDBPlayerScores back("case.dbf");
        ASSERT_TRUE(back.Open());
        ASSERT_TRUE(back.Read_Record(1));
        for (int k = 0; k < 5; k++) EXPECT_EQ(back.Score[0][k], c.group1[k]) << c.what << " position " << k;
        EXPECT_EQ(back.Total[0], c.total1) << c.what;
        if (!c.changed) {
            EXPECT_EQ(ReadBytes(Db("case.dbf")), before) << c.what << ": nothing written";
        } else {
            EXPECT_EQ(back.Dirty, 1) << c.what;
        }
        for (int g = 1; g < 3; g++) {
            if (c.totals[g] == -1) {
                EXPECT_EQ(back.Total[g], -1) << c.what;
                EXPECT_EQ(back.Score[g][0], 0u) << c.what << ": an unused group receives nothing";
            }
        }
        if (c.dateGroup >= 0) {
            // The times move with the scores of the deepest group in use.
            const int at = c.at;
            EXPECT_EQ(back.Score[c.dateGroup][at], c.score) << c.what;
            EXPECT_GE(back.ScDate[at], start) << c.what;
            for (int k = 0; k < at; k++) EXPECT_EQ(back.ScDate[k], 1000 + k) << c.what;
            for (int k = at + 1; k < 5; k++) EXPECT_EQ(back.ScDate[k], 1000 + k - 1) << c.what;
        }
        owner.reset();
        ASSERT_EQ(remove(Db("case.dbf").c_str()), 0);
    }
}

// The rank is passed by reference. When a search from the start fails, it is replaced by one more
// than the highest rank held below the one asked for, or by 1 if there is none. Tournament 7 holds
// ranks 1 to 3, so asking for 7 or 5 gives 4; tournament 8 holds only rank 5, so asking for 3
// gives 1.
TEST_F(ScoresTableTest, FindTournamentRankSkipsRanksNobodyHolds)
{
    MakeScores({{7, 1, {300, -1, -1}, {1, -1, -1}}, {8, 2, {300, -1, -1}, {5, -1, -1}},
        {7, 3, {200, -1, -1}, {2, -1, -1}}, {7, 4, {100, -1, -1}, {3, -1, -1}}});
    CDBPlayerScores t;
    ASSERT_TRUE(t.Open());
    struct Case {
        long tournament, rank;
        bool found;
        long after;
        int32_t player;
    } cases[] = {
        {7, 7, false, 4, 0},
        {7, 3, true, 3, 4},
        {7, 2, true, 2, 3},
        {7, 5, false, 4, 0},
        {9, 1, false, 1, 0},
        {8, 3, false, 1, 0},
    };
    for (const Case& c : cases) {
        long rank = c.rank;
        EXPECT_EQ(t.Find_Tournament_Rank(c.tournament, 0, rank, 0), c.found) << c.tournament << "/" << c.rank;
        EXPECT_EQ(rank, c.after) << c.tournament << "/" << c.rank;
        if (c.found) {
            EXPECT_EQ(t.PlayerID, c.player);
        }
    }
    long rank = 9;
    // Places the table on a record of the tournament, from which the search with a last argument
    // of 1 carries on.
    ASSERT_TRUE(t.Find_Tournament_ID(7, 0));
    EXPECT_FALSE(t.Find_Tournament_Rank(7, 0, rank, 1));
    EXPECT_EQ(rank, 9) << "only a search from the start replaces the rank";
}

// Rank_Player works on the current record, so each step finds the player, stores the raised total
// and then ranks. The lists are in record order; their fourth entry belongs to tournament 9 and
// must stay at 2 throughout.
TEST_F(ScoresTableTest, RankPlayerMovesUpPastLowerTotalsOnly)
{
    //            player   totals           ranks
    MakeScores({{7, 1, {300, -1, -1}, {1, -1, -1}}, {7, 2, {200, -1, -1}, {2, -1, -1}},
        {7, 3, {150, -1, -1}, {3, -1, -1}}, {9, 9, {10, -1, -1}, {2, -1, -1}}, {7, 4, {100, -1, -1}, {4, -1, -1}}});
    {
        CDBPlayerScores t;
        ASSERT_TRUE(t.Open());
        ASSERT_TRUE(t.Find_Tournament_Player(7, 4, 0));
        t.Total[0] = 250;
        ASSERT_TRUE(t.Write_Record());
        EXPECT_TRUE(t.Rank_Player(0));
    }
    // With 250 player 4 passes 200 and 150 but not 300: it takes rank 2, and players 2 and 3 each
    // move down one.
    EXPECT_EQ(Ranks(0), (std::vector<int32_t>{1, 3, 4, 2, 2}));
    {
        // A total equal to the one above does not pass it.
        CDBPlayerScores t;
        ASSERT_TRUE(t.Open());
        ASSERT_TRUE(t.Find_Tournament_Player(7, 3, 0));
        t.Total[0] = 250;
        ASSERT_TRUE(t.Write_Record());
        EXPECT_TRUE(t.Rank_Player(0));
    }
    EXPECT_EQ(Ranks(0), (std::vector<int32_t>{1, 4, 3, 2, 2}));
    {
        CDBPlayerScores t;
        ASSERT_TRUE(t.Open());
        ASSERT_TRUE(t.Find_Tournament_Player(7, 2, 0));
        t.Total[0] = 1000;
        ASSERT_TRUE(t.Write_Record());
        EXPECT_TRUE(t.Rank_Player(0));
    }
    // 1000 beats all the others, so player 2 goes from rank 4 to 1 and the three it passed move
    // down one each.
    EXPECT_EQ(Ranks(0), (std::vector<int32_t>{2, 1, 4, 2, 3}));
}

// The table's file turned read-only under the open table: every later
// write fails, as on a disk that went bad.
void MakeWritesFail(FILE* file, const std::string& path)
{
    // dup2 puts the read-only descriptor under the number the open FILE already uses, so the table
    // keeps its FILE and notices only when a write reaches the system. The spare descriptor can
    // then be closed.
    const int ro = open(path.c_str(), O_RDONLY);
    ASSERT_GE(ro, 0);
    ASSERT_GE(dup2(ro, fileno(file)), 0);
    close(ro);
}

TEST_F(ScoresTableTest, RankingReportsWritesThatFailed)
{
    MakeScores({{7, 1, {300, -1, -1}, {1, -1, -1}}, {7, 2, {200, -1, -1}, {2, -1, -1}}});
    CDBPlayerScores t;
    ASSERT_TRUE(t.Open());
    ASSERT_TRUE(t.Find_Tournament_Player(7, 2, 0));
    // 400 is stored while writing still works and lies above the 300 of player 1. The ranking
    // therefore has ranks to change, and those are the writes that fail.
    t.Total[0] = 400;
    ASSERT_TRUE(t.Write_Record());
    MakeWritesFail(t.File, TablePath());
    EXPECT_FALSE(t.Rank_Player(0));
    long totals[3] = {500, -1, -1};
    EXPECT_FALSE(t.Rank_Tournament_Player(7, 1, totals));
}

TEST_F(ScoresTableTest, RankTournamentPlayerMakesAMissingRecord)
{
    MakeScores({{7, 1, {300, 0, -1}, {1, 1, -1}}, {7, 2, {200, 0, -1}, {2, 2, -1}}});
    CDBPlayerScores t;
    ASSERT_TRUE(t.Open());
    // 250 is more than before but still below 300, so the ranks stay; 400 further down passes it
    // and they swap.
    long totals[3] = {250, 0, -1};
    EXPECT_TRUE(t.Rank_Tournament_Player(7, 2, totals));
    EXPECT_EQ(Ranks(0), (std::vector<int32_t>{1, 2}));
    long raised[3] = {400, 0, -1};
    EXPECT_TRUE(t.Rank_Tournament_Player(7, 2, raised));
    EXPECT_EQ(Ranks(0), (std::vector<int32_t>{2, 1}));
    long fresh[3] = {5, 5, 5};
    EXPECT_TRUE(t.Rank_Tournament_Player(7, 33, fresh));
    ASSERT_TRUE(t.Find_Tournament_Player(7, 33, 0));
    EXPECT_STREQ(t.Handle, "Player");
    EXPECT_STREQ(t.City, "Network");
    EXPECT_STREQ(t.State, "Earth");
    EXPECT_EQ(t.Total[2], 5);
}

TEST_F(ScoresTableTest, SearchesAndPlayerIdUpdate)
{
    MakeScores({{7, 1, {0, 0, 0}, {1, 1, 1}}, {8, 1, {0, 0, 0}, {1, 1, 1}}, {7, 2, {0, 0, 0}, {2, 2, 2}}});
    {
        CDBPlayerScores t;
        ASSERT_TRUE(t.Open());
        ASSERT_TRUE(t.Read_Record(2));
        // MakeScores marks all records dirty. Clearing record 2, the only one of tournament 8,
        // leaves the dirty search for 8 nothing to find.
        t.Dirty = 0;
        ASSERT_TRUE(t.Write_Record());
        EXPECT_TRUE(t.Find_Dirty_Tournament_ID(8, 0) == false);
        ASSERT_TRUE(t.Find_Dirty_Tournament_ID(7, 0));
        EXPECT_EQ(t.CurrentRecord, 1u);
        // A last argument of 1 searches on after the current record, 0 starts at the first; from
        // record 1 the next of tournament 7 is record 3.
        ASSERT_TRUE(t.Find_Tournament_ID(7, 1));
        EXPECT_EQ(t.CurrentRecord, 3u);
        EXPECT_FALSE(t.Find_Tournament_ID(7, 1)) << "the current record is the last";
        // The new number comes first, then the old one. Both records of player 1 change, though
        // they belong to different tournaments.
        EXPECT_TRUE(t.Update_Player_ID(5001, 1));
    }
    CDBPlayerScores t;
    ASSERT_TRUE(t.Open());
    EXPECT_FALSE(t.Find_Player_ID(1, 0));
    std::vector<uint32_t> records;
    for (bool ok = t.Find_Player_ID(5001, 0); ok; ok = t.Find_Player_ID(5001, 1)) records.push_back(t.CurrentRecord);
    EXPECT_EQ(records, (std::vector<uint32_t>{1, 2}));
    EXPECT_TRUE(t.Find_Tournament_Player(8, 5001, 0));
}

// Closing copies the tournament's records into a table named after it and then marks the originals
// deleted. The originals keep their places, so the record numbers of other tournaments do not
// shift.
TEST_F(ScoresTableTest, ClosingATournamentMovesItsRecordsIntoItsOwnTable)
{
    MakeScores(
        {{123, 1, {300, 200, -1}, {1, 2, -1}}, {55, 2, {1, 1, 1}, {1, 1, 1}}, {123, 3, {100, 250, -1}, {2, 1, -1}}});
    std::vector<uint8_t> plain1 = PlainRecord(ReadBytes(TablePath()), 1, 1216, 425);
    {
        CDBPlayerScores t;
        ASSERT_TRUE(t.Open());
        EXPECT_TRUE(t.Delete_Tournament_Records(123));
        EXPECT_TRUE(t.Delete_Tournament_Records(77)) << "no records: an empty table";
    }
    const std::string closed = Db("SC000123.dbf");
    EXPECT_EQ(Mode(closed), 0600u);
    std::vector<uint8_t> moved = ReadBytes(closed);
    ASSERT_EQ(moved.size(), 1216u + 2 * 425u);
    std::vector<uint8_t> copy1 = PlainRecord(moved, 1, 1216, 425);
    // The comparison stops at byte 393, where the DUMMY bytes begin.
    EXPECT_TRUE(std::equal(plain1.begin(), plain1.begin() + 393, copy1.begin())) << "every stored field";
    {
        CDBPlayerScores c("SC000123.dbf");
        ASSERT_TRUE(c.Open());
        ASSERT_TRUE(c.Read_Record(2));
        EXPECT_EQ(c.PlayerID, 3);
        EXPECT_EQ(c.Total[1], 250);
    }
    // A header and no records.
    EXPECT_EQ(ReadBytes(Db("SC000077.dbf")).size(), 1216u);

    // Records 1 and 3 carry the deletion mark; record 2, of tournament 55, is untouched.
    std::vector<uint8_t> left = ReadBytes(TablePath());
    EXPECT_EQ(left[1216], '*');
    EXPECT_EQ(left[1216 + 425], ' ');
    EXPECT_EQ(left[1216 + 2 * 425], '*');
}

// The originals may be marked deleted only once their copies exist. Whatever blocks the new table,
// the call must return false and leave scores.dbf the same byte for byte.
TEST_F(ScoresTableTest, ClosingKeepsTheRecordsWhenTheirNewTableCannotBeMade)
{
    MakeScores({{123, 1, {300, -1, -1}, {1, -1, -1}}, {123, 2, {200, -1, -1}, {2, -1, -1}}});
    const std::vector<uint8_t> before = ReadBytes(TablePath());
    struct Case {
        const char* what;
        std::function<void()> block;
    } cases[] = {
        {"a folder in the way", [] { ASSERT_EQ(mkdir(Db("SC000123.dbf").c_str(), 0700), 0); }},
        {"a damaged table in the way", [] { WriteBytes(Db("SC000123.dbf"), std::vector<uint8_t>(40, 7)); }},
    };
    for (const Case& c : cases) {
        c.block();
        {
            CDBPlayerScores t;
            ASSERT_TRUE(t.Open());
            EXPECT_FALSE(t.Delete_Tournament_Records(123)) << c.what;
        }
        EXPECT_EQ(ReadBytes(TablePath()), before) << c.what << ": the only copy stays";
        // remove takes away an empty folder as well as a file, which clears the way for the next
        // case.
        remove(Db("SC000123.dbf").c_str());
    }
    // Here source and target would be the same file, so the call has to refuse.
    CDBPlayerScores same("SC000123.dbf");
    ASSERT_TRUE(same.Create());
    EXPECT_FALSE(same.Delete_Tournament_Records(123)) << "never into itself";
}

// The whole-table pass the ranking trees are built from reads in blocks and
// deciphers only the ranking fields: every live record must still give what
// Read_Record gives, across block edges, past deleted records and on
// damaged number text, and a table cut short part way reports it.
TEST_F(ScoresTableTest, RankFieldsPassMatchesRecordByRecordReads)
{
    std::vector<ScoreRow> rows;
    for (int32_t i = 0; i < 400; i++)
        rows.push_back({7 + i % 3, 1000 + i, {i * 5, -1, 99999999}, {i + 1, i % 4 - 1, -9999999}});
    MakeScores(rows);
    {
        CDBPlayerScores t;
        ASSERT_TRUE(t.Open());
        // Deletes records 3, 10, 17 and so on, those with n % 7 == 3; the list of live records
        // below uses the same rule.
        for (unsigned long n = 3; n <= 400; n += 7) {
            ASSERT_TRUE(t.Read_Record(n));
            ASSERT_TRUE(t.Delete());
        }
    }
    // Damaged text in the clear, enciphered again as the service would send it.
    const std::string path = TablePath();
    std::vector<uint8_t> file = ReadBytes(path);
    struct Patch {
        // The patched records are all live ones, since the pass skips deleted records. No fixed
        // number is expected for the damaged text, only the same one from both ways of reading.
        unsigned record;
        unsigned offset;
        const char* text;
    } patches[]
        = {{1, 194, " 12x4   "}, {2, 2, "        "}, {4, 10, "+77     "}, {5, 170, "--5     "}, {200, 210, "   -3 9 "}};
    for (const Patch& p : patches) {
        std::vector<uint8_t> r = PlainRecord(file, p.record, 1216, 425);
        memcpy(&r[p.offset], p.text, 8);
        ASSERT_NE(Encrypt80bit(r.data() + 1, 424), nullptr);
        std::copy(r.begin(), r.end(), file.begin() + 1216 + (p.record - 1) * 425);
    }
    WriteBytes(path, file);

    CDBPlayerScores t;
    ASSERT_TRUE(t.Open());
    // A second object does the single reads, so that they do not move the place of the pass in the
    // file.
    CDBPlayerScores reader;
    ASSERT_TRUE(reader.Open());
    std::vector<unsigned long> seen;
    EXPECT_TRUE(t.ScanRankFields([&](unsigned long n, const CDBPlayerScores::RankFields& f) {
        seen.push_back(n);
        ASSERT_TRUE(reader.Read_Record(n)) << n;
        EXPECT_EQ(f.TournID, reader.TournID) << n;
        EXPECT_EQ(f.PlayerID, reader.PlayerID) << n;
        for (int g = 0; g < 3; g++) {
            EXPECT_EQ(f.Total[g], reader.Total[g]) << n << "/" << g;
            EXPECT_EQ(f.Rank[g], reader.Rank[g]) << n << "/" << g;
        }
    }));
    std::vector<unsigned long> live;
    for (unsigned long n = 1; n <= 400; n++)
        if (n % 7 != 3) live.push_back(n);
    EXPECT_EQ(seen, live);

    // Cut inside record 251: the records before it are seen, then the failure.
    ASSERT_EQ(truncate(path.c_str(), 1216 + 250 * 425 + 100), 0);
    seen.clear();
    EXPECT_FALSE(t.ScanRankFields([&](unsigned long n, const CDBPlayerScores::RankFields&) { seen.push_back(n); }));
    // Record 251 is live (251 % 7 = 6), so the search finds it. The cut list keeps the 214 live
    // records before it: 250 less 36 deleted.
    live.resize(std::find(live.begin(), live.end(), 251UL) - live.begin());
    EXPECT_EQ(seen, live);
}

TEST_F(ScoresTableTest, TournamentTableNames)
{
    // The number is padded with zeros to six digits; a longer one is written whole, not cut.
    struct Case {
        long id;
        const char* name;
    } cases[] = {{123, "SC000123.dbf"}, {0, "SC000000.dbf"}, {1234567, "SC1234567.dbf"}};
    for (const Case& c : cases) {
        char name[32];
        CDBPlayerScores::TournamentTableName(c.id, name, sizeof name);
        EXPECT_STREQ(name, c.name);
    }
}

} // namespace
