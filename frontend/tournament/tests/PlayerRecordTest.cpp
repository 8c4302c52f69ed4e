/*
 * Drives the NT_ calls for registration, login, score booking and handle checks against table
 * files on disk, then reads the files back through the dump helpers. The fixture leaves one
 * running tournament, 500, and an empty player table; each test then writes its score table and
 * calls Rebuild() before its first NT_ call. A player is a row in player.dbf tied by number to a
 * row in scores.dbf, so most tests check both the record handed back and the stored fields.
 * KGlob.PlayerDBStatus and the test clock g_testNow are shared state that some tests set by hand
 * to force a refusal or let time pass.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "TournamentTestSupport.h"
#include "langtran.h"

namespace {

constexpr time_t kHour = 3600;

// One score row in short form. The total goes into both the score cell and the group total, and
// the rank into the first two groups, so a row stays consistent without spelling out each field.
struct ScoreRow {
    long player;
    const char* handle;
    long total;
    long rank;
};

class PlayerRecordTest : public TournamentTest {
protected:
    void SetUp() override
    {
        TournamentTest::SetUp();
        // Both times lie one hour either side of the test clock, so a test that moves g_testNow
        // has to stay within that hour if the tournament is to remain open.
        const time_t now = g_testNow;
        WriteTournaments({{500, 3, TOURN_STATUS_RUNNING, now - kHour, now + kHour, 0, {"ALL", "LOCAL", nullptr}}});
        CDBPlayer p;
        ASSERT_TRUE(p.Create());
    }

    // Score records of tournament 500, one group used as given.
    static void WriteScores(std::initializer_list<ScoreRow> rows)
    {
        // An ASSERT in a helper ends only the helper: the test is marked failed but its body runs
        // on. An empty list still creates the table, which the tests without earlier scores rely
        // on.
        CDBPlayerScores s;
        ASSERT_TRUE(s.Create());
        for (const ScoreRow& r : rows) {
            ASSERT_TRUE(s.New_Record());
            s.TournID = 500;
            s.PlayerID = static_cast<int32_t>(r.player);
            std::snprintf(s.Handle, sizeof s.Handle, "%s", r.handle);
            for (auto& group : s.Score)
                for (uint32_t& v : group) v = 0;
            s.Score[0][0] = static_cast<uint32_t>(r.total);
            s.Total[0] = static_cast<int32_t>(r.total);
            s.Rank[0] = static_cast<int32_t>(r.rank);
            // The second group has a total of 0 at the same rank, while -1 in the third marks a
            // group that is not in use, matching the null group name given in SetUp.
            s.Total[1] = 0;
            s.Rank[1] = static_cast<int32_t>(r.rank);
            s.Total[2] = -1;
            s.Rank[2] = -1;
            ASSERT_TRUE(s.Write_Record());
        }
    }

    // Builds what a player would enter at the machine: handle, PIN and city, with no record number
    // or ID. The clearing call comes first so that it cannot undo the fields set after it.
    static NT_RECORD Typed(const char* handle, const char* pin)
    {
        NT_RECORD r;
        NT_ForgetPlayer(&r);
        std::snprintf(r.handle, sizeof r.handle, "%s", handle);
        std::snprintf(r.PIN, sizeof r.PIN, "%s", pin);
        std::snprintf(r.city, sizeof r.city, "Springfield");
        return r;
    }

    // Registers a player who must be accepted. The filled-in record is dropped, so a test that
    // needs the ID or rank logs in afterwards or reads the files.
    static void Register(const char* handle, const char* pin)
    {
        NT_RECORD r = Typed(handle, pin);
        ASSERT_TRUE(NT_AddRecord(0, &r)) << handle;
    }
};

TEST_F(PlayerRecordTest, RegistrationStoresThePlayerAndItsFirstScoreRecord)
{
    {
        CDBPlayer p;
        ASSERT_TRUE(p.Open());
        // The 41 older rows make the numbers below distinctive: the next record is 42, and its
        // temporary ID is 9999999 - 41 = 9999958. With an empty table an ID that ignored the row
        // count would pass unnoticed.
        for (int i = 0; i < 41; ++i) {
            ASSERT_TRUE(p.New_Record());
            std::snprintf(p.Handle, sizeof p.Handle, "OLD%02d", i % 100); // distinct, never cut
            ASSERT_TRUE(p.Write_Record());
        }
    }
    WriteScores({});
    Rebuild();
    NT_RECORD r = Typed("NEWBIE", "4321");
    // Month comes first, so 7/3/1970 is stored as 19700307. The year-only birthday further down
    // has no month or day and is stored as an empty date, while the registration itself still
    // succeeds.
    std::snprintf(r.birthday, sizeof r.birthday, "7/3/1970");
    ASSERT_TRUE(NT_AddRecord(0, &r));
    EXPECT_EQ(r.id, 9999958);
    EXPECT_EQ(r.record, 42u);
    EXPECT_EQ(r.ranks[0][0], 1);
    EXPECT_EQ(r.ranks[0][2], -1) << "group 3 has no name";
    const std::string player = DumpRecord("player.dbf", 42);
    EXPECT_EQ(Field(player, "HANDLE"), "NEWBIE");
    EXPECT_EQ(Field(player, "TEMPID"), "9999958");
    // A new player has only a temporary ID; the permanent one stays 0. The score row therefore
    // carries the temporary number as its PLAYERID.
    EXPECT_EQ(Field(player, "ID"), "0");
    EXPECT_EQ(Field(player, "BIRTHDAY"), "19700307");
    const std::string score = DumpRecord("scores.dbf", 1);
    EXPECT_EQ(Field(score, "PLAYERID"), "9999958");
    EXPECT_EQ(Field(score, "TOURNID"), "500");
    EXPECT_EQ(Field(score, "RANK1"), "1");
    EXPECT_EQ(Field(score, "TOTAL3"), "-1");
    EXPECT_EQ(Field(score, "RANK3"), "-1");

    NT_RECORD y = Typed("YEARONLY", "1111");
    std::snprintf(y.birthday, sizeof y.birthday, "1970");
    ASSERT_TRUE(NT_AddRecord(0, &y));
    EXPECT_EQ(DumpField("player.dbf", 43, "BIRTHDAY"), "");
    // The table holds 43 rows by now, but the expected value is 42, the count before this last row
    // was appended.
    EXPECT_EQ(KGlob.PlayerDBStatus, 42u);
}

TEST_F(PlayerRecordTest, LoginNeedsTheHandleAndItsPin)
{
    WriteScores({});
    Rebuild();
    Register("ACE", "1234");
    Register("BOB", "5678");
    // The PIN is a valid one, but BOB's: a match on any row's PIN is not enough, it has to be the
    // PIN of the same row as the handle.
    NT_RECORD wrong = Typed("ACE", "5678");
    EXPECT_FALSE(NT_FoundRecord(0, &wrong));
    // Two things are off at once: the handle is padded with blanks and the record number points at
    // BOB. Login has to ignore the padding and correct the number to 1, ACE's row.
    NT_RECORD stale = Typed("ACE       ", "1234");
    stale.record = 2; // BOB's record
    ASSERT_TRUE(NT_FoundRecord(0, &stale)) << "the index finds the player behind a stale record number";
    EXPECT_EQ(stale.record, 1u);
    EXPECT_EQ(stale.id, 9999999);
    EXPECT_STREQ(stale.city, "Springfield");
}

TEST_F(PlayerRecordTest, AFirstLoginInATournamentRanksFirstAmongTheZeroTotals)
{
    WriteScores({{1, "ACE", 50, 1}, {2, "BOB", 0, 2}, {3, "CAT", 0, 3}});
    Rebuild();
    {
        // The row is written directly because NT_AddRecord would also store a score record, and
        // this test needs a known player, with permanent ID 4, who has none in tournament 500 yet.
        CDBPlayer p;
        ASSERT_TRUE(p.Open());
        ASSERT_TRUE(p.New_Record());
        p.ID = 4;
        std::snprintf(p.Handle, sizeof p.Handle, "DOG");
        std::snprintf(p.PIN, sizeof p.PIN, "2222");
        ASSERT_TRUE(p.Write_Record());
    }
    NT_RECORD r = Typed("DOG", "2222");
    ASSERT_TRUE(NT_FoundRecord(0, &r));
    EXPECT_EQ(r.id, 4);
    // The newcomer would be last at rank 4. He changes places with the first of the zero totals
    // instead: DOG gets 2, BOB gets 4, and CAT at 3 is not touched. Only two rows change, however
    // many players share a total of 0.
    EXPECT_EQ(r.ranks[0][0], 2);
    EXPECT_EQ(DumpField("scores.dbf", 4, "PLAYERID"), "4");
    EXPECT_EQ(DumpField("scores.dbf", 4, "RANK1"), "2");
    EXPECT_EQ(DumpField("scores.dbf", 2, "RANK1"), "4") << "BOB takes the newcomer's old place";
    EXPECT_EQ(DumpField("scores.dbf", 3, "RANK1"), "3");
    NT_RANKINGRECORD line;
    // Asks for rank 2 through the rank tree, so the order held in memory has to agree with the
    // ranks just read from the file.
    NT_CurRankingMax = 4;
    NT_CurRecord.id = 4;
    ASSERT_TRUE(GetRankingRecord(0, 2, NT_Info[0].RankTrees[0], 0, &line));
    EXPECT_STREQ(line.handle, "DOG");
}

TEST_F(PlayerRecordTest, ABookedScoreMovesThePlayerPastLowerTotalsButNotPastTies)
{
    WriteScores({{1, "ACE", 50, 1}, {2, "BOB", 30, 2}, {3, "CAT", 20, 3}});
    Rebuild();
    Register("DOG", "3333");
    // Nobody else has a total of 0 here, so there is no one to change places with and DOG stays
    // last.
    EXPECT_EQ(DumpField("scores.dbf", 4, "RANK1"), "4");
    NT_RECORD r = Typed("DOG", "3333");
    ASSERT_TRUE(NT_FoundRecord(0, &r));

    ASSERT_TRUE(NT_VerifyRecord(0, 0, &r));
    EXPECT_EQ(DumpField("scores.dbf", 4, "TOTAL1"), "0") << "a score of 0 is not booked";

    // 0 + 35 beats BOB's 30 and CAT's 20 but not ACE's 50. DOG moves from 4 to 2, and the two he
    // passed each drop one place, BOB to 3 and CAT to 4.
    ASSERT_TRUE(NT_VerifyRecord(35, 0, &r));
    EXPECT_EQ(r.ranks[0][0], 2);
    struct {
        unsigned record;
        const char* rank;
    } after[] = {{1, "1"}, {2, "3"}, {3, "4"}, {4, "2"}};
    for (const auto& a : after) EXPECT_EQ(DumpField("scores.dbf", a.record, "RANK1"), a.rank) << "record " << a.record;
    EXPECT_EQ(DumpField("scores.dbf", 4, "TOTAL1"), "35");
    EXPECT_EQ(DumpField("scores.dbf", 4, "DIRTY"), "\\x01");

    // BOB reaches 35 as well: equal totals keep their ranks.
    {
        // Until now BOB existed only as a score row. The player row needs ID 2, the PLAYERID of
        // that score row, or his login would not find the 30 points already booked.
        CDBPlayer p;
        ASSERT_TRUE(p.Open());
        ASSERT_TRUE(p.New_Record());
        p.ID = 2;
        std::snprintf(p.Handle, sizeof p.Handle, "BOB");
        std::snprintf(p.PIN, sizeof p.PIN, "9999");
        ASSERT_TRUE(p.Write_Record());
    }
    NT_RECORD bob = Typed("BOB", "9999");
    ASSERT_TRUE(NT_FoundRecord(0, &bob));
    // Scores add up: 30 + 5 = 35, level with DOG. Only a strictly lower total is passed, so BOB
    // keeps rank 3.
    ASSERT_TRUE(NT_VerifyRecord(5, 0, &bob));
    EXPECT_EQ(DumpField("scores.dbf", 2, "TOTAL1"), "35");
    EXPECT_EQ(DumpField("scores.dbf", 2, "RANK1"), "3");
    EXPECT_EQ(DumpField("scores.dbf", 4, "RANK1"), "2");
    // Booking checks the PIN again and does not rest on the earlier successful login.
    NT_RECORD impostor = Typed("BOB", "0000");
    EXPECT_FALSE(NT_VerifyRecord(100, 0, &impostor));
}

TEST_F(PlayerRecordTest, TakenAndFoulHandles)
{
    WriteScores({});
    Rebuild();
    Register("PLAYER", "1234");
    char padded[] = "PLAYER    ";
    char other[] = "OTHER";
    EXPECT_TRUE(NT_CheckDuplicateName(padded));
    EXPECT_FALSE(NT_CheckDuplicateName(other));

    char folder[512];
    std::snprintf(folder, sizeof folder, "%s", MachinePath("/usr/local/share/orvel/menugraphics/hiscore/").c_str());
    // The folder is made twice because AppendLangExt changes the path in place: first the base
    // folder, then the language folder that holds the word list.
    ASSERT_TRUE(MakeFolders(folder));
    AppendLangExt(folder, 1);
    ASSERT_TRUE(MakeFolders(folder));
    FILE* f = fopen((std::string(folder) + "/nt_bad.dat").c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("darn\n", f);
    // The file has to be closed before the check, since the word may sit in the stream's buffer
    // until then.
    fclose(f);
    // The listed word is lower case and stands inside the handle, so the match has to ignore case
    // and look beyond whole names. DANDY shares only its first two letters with it and passes.
    char foul[] = "XDARNX";
    char clean[] = "DANDY";
    EXPECT_TRUE(NT_CheckBadName(foul));
    EXPECT_FALSE(NT_CheckBadName(clean));
}

TEST_F(PlayerRecordTest, FiveWrongPinsLockTheHandleForTenMinutes)
{
    WriteScores({});
    Rebuild();
    Register("ACE", "1234");
    Register("BOB", "5678");
    // Uses up exactly the permitted number of wrong tries. The correct PIN that follows must fail
    // too, which shows that the lock comes before the PIN comparison counts.
    for (int i = 0; i < NT_PIN_TRIES; ++i) {
        NT_RECORD r = Typed("ACE", "0000");
        EXPECT_FALSE(NT_FoundRecord(0, &r));
    }
    NT_RECORD right = Typed("ACE", "1234");
    EXPECT_FALSE(NT_FoundRecord(0, &right)) << "refused, with the same answer";
    NT_RECORD bob = Typed("BOB", "5678");
    EXPECT_TRUE(NT_FoundRecord(0, &bob)) << "other handles are not locked";
    // One second past the lock period, so the result does not depend on whether the last second
    // still counts as locked. The record is typed afresh because the refused call was handed the
    // old one.
    g_testNow += NT_PIN_LOCK_SECONDS + 1;
    right = Typed("ACE", "1234");
    EXPECT_TRUE(NT_FoundRecord(0, &right));
}

TEST_F(PlayerRecordTest, AnUnsoundPlayerTableWritesNothing)
{
    WriteScores({});
    Rebuild();
    Register("ACE", "1234");
    // The bytes are taken after the one valid registration, so any later write by a refused call
    // shows up as a difference in one of the three files.
    const auto players = ReadBytes(Db("player.dbf"));
    const auto index = ReadBytes(Db("player.idx"));
    const auto scores = ReadBytes(Db("scores.dbf"));
    // The table holds one row, so a remembered count of 5 means that rows have gone missing.
    // Registration, login and booking must all refuse, even for ACE with the right PIN.
    KGlob.PlayerDBStatus = 5; // fewer records than at start-up
    NT_RECORD r = Typed("NEW", "1111");
    EXPECT_FALSE(NT_AddRecord(0, &r));
    NT_RECORD ace = Typed("ACE", "1234");
    EXPECT_FALSE(NT_FoundRecord(0, &ace));
    EXPECT_FALSE(NT_VerifyRecord(50, 0, &ace));
    char handle[] = "FREE";
    EXPECT_TRUE(NT_CheckDuplicateName(handle)) << "an unsound table takes no new handle";
    EXPECT_EQ(ReadBytes(Db("player.dbf")), players);
    EXPECT_EQ(ReadBytes(Db("player.idx")), index);
    EXPECT_EQ(ReadBytes(Db("scores.dbf")), scores);
    std::remove(Db("player.dbf").c_str());
    // With the count back at 0 the mismatch is gone, and the missing file alone has to cause the
    // refusal. This comes last because the byte comparisons above need the file.
    KGlob.PlayerDBStatus = 0;
    EXPECT_FALSE(NT_AddRecord(0, &r)) << "a missing table";
}

// A registration is the player row and its first score record, or nothing:
// a score table that cannot be opened or written leaves every table file
// as it was, and the next registration numbers and ranks as if the failed
// one had never been tried.
TEST_F(PlayerRecordTest, ARegistrationWhoseScoresCannotBeStoredLeavesNothingBehind)
{
    WriteScores({{1, "ACE", 50, 1}, {2, "BOB", 0, 2}, {3, "CAT", 0, 3}});
    Rebuild();
    Register("DOG", "1111");
    const auto players = ReadBytes(Db("player.dbf"));
    const auto index = ReadBytes(Db("player.idx"));
    const auto scores = ReadBytes(Db("scores.dbf"));
    // The player table may still grow by a record where the score table
    // may not: only the score write fails.
    ASSERT_LT(players.size() + CDBPlayer::kRecordLength, scores.size());

    struct Case {
        const char* what;
        std::function<void()> write;
    } cases[] = {
        {"the score table is full",
            [&] {
                // The limit equals the current size, so appending even one byte to scores.dbf
                // fails. The object lives until the lambda returns, so the comparisons after it
                // run without the limit.
                FileSizeLimit full(scores.size());
                NT_RECORD r = Typed("EVE", "2222");
                EXPECT_FALSE(NT_AddRecord(0, &r));
                // The caller's record must not keep the number or ID of a row that was taken back.
                EXPECT_EQ(r.record, 0u);
                EXPECT_EQ(r.id, 0);
            }},
        {"the score table is missing",
            [&] {
                // The file is moved aside and not deleted, so that the very same bytes are back in
                // place for the comparison in the loop.
                ASSERT_EQ(std::rename(Db("scores.dbf").c_str(), Db("scores.away").c_str()), 0);
                NT_RECORD r = Typed("EVE", "2222");
                EXPECT_FALSE(NT_AddRecord(0, &r));
                ASSERT_EQ(std::rename(Db("scores.away").c_str(), Db("scores.dbf").c_str()), 0);
            }},
    };
    for (const Case& c : cases) {
        c.write();
        EXPECT_EQ(ReadBytes(Db("player.dbf")), players) << c.what;
        EXPECT_EQ(ReadBytes(Db("player.idx")), index) << c.what;
        EXPECT_EQ(ReadBytes(Db("scores.dbf")), scores) << c.what;
        // Only DOG's row counts; a value of 2 would make the next call believe that a row had been
        // lost.
        EXPECT_EQ(KGlob.PlayerDBStatus, 1u) << c.what;
        char handle[] = "EVE";
        EXPECT_FALSE(NT_CheckDuplicateName(handle)) << c.what << ": the handle is still free";
    }

    NT_RECORD eve = Typed("EVE", "2222");
    ASSERT_TRUE(NT_AddRecord(0, &eve));
    // The failed tries used up nothing: EVE gets row 2, right after DOG, and 9999999 - 1 as her
    // ID.
    EXPECT_EQ(eve.record, 2u);
    EXPECT_EQ(eve.id, 9999998);
    // DOG's registration had given him rank 2 and moved BOB to 4. EVE would enter at 5 and changes
    // places with DOG, so she gets 2 and he gets 5.
    EXPECT_EQ(eve.ranks[0][0], 2) << "first among the zero totals, from the group's true last rank";
    EXPECT_EQ(DumpField("scores.dbf", 5, "PLAYERID"), "9999998");
    EXPECT_EQ(DumpField("scores.dbf", 5, "RANK1"), "2");
    EXPECT_EQ(DumpRecord("scores.dbf", 6), "") << "one score record for one registration";
    NT_RECORD again = Typed("EVE", "2222");
    EXPECT_TRUE(NT_FoundRecord(0, &again));
    EXPECT_EQ(again.id, 9999998);
}

} // namespace
