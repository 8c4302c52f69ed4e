/*
 * Checks the slot table NT_Info that is built from tourney.dbf: which tournaments get a slot, how
 * their status follows the clock, what a play costs and where it is booked. A test writes
 * tournament records with times relative to g_testNow, has the slots rebuilt, then compares the
 * slots with what the calls left in the tables on disk. KGlob, NVRAMData and NT_Info are globals
 * that the tests set or read directly, and moving g_testNow stands for time passing.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "NTSysSetup.h"
#include "TournamentTestSupport.h"

namespace {

constexpr time_t kHour = 3600;
const char* const kOneGroup[3] = {"ALL", nullptr, nullptr};

class RunningTableTest : public TournamentTest { };

// Six records compete for the four slots checked. Going back from the last record, the running
// ones come as 13, 11 and the scheduled ones as 16, 14; scheduled 12 is left over and ended 15
// gets none of the four.
TEST_F(RunningTableTest, RunningFirstThenScheduledThenEndedEachFromTheLastRecordBack)
{
    const time_t now = g_testNow;
    WriteTournaments({
        {11, 1, TOURN_STATUS_RUNNING, now - kHour, now + kHour, 0, {"A"}},
        {12, 2, TOURN_STATUS_SCHEDULED, now + kHour, now + 2 * kHour, 0, {"A"}},
        {13, 3, TOURN_STATUS_RUNNING, now - kHour, now + kHour, 0, {"A"}},
        {14, 4, TOURN_STATUS_SCHEDULED, now + kHour, now + 2 * kHour, 0, {"A"}},
        {15, 5, TOURN_STATUS_ENDED, now - 2 * kHour, now - kHour, 0, {"A"}},
        {16, 6, TOURN_STATUS_SCHEDULED, now + kHour, now + 2 * kHour, 0, {"A"}},
    });
    // The flag is a request. NT_UpdateNTSetting clears it and returns true only if the slots came
    // out different, so the last call of this test returns false although a rebuild was asked for.
    KGlob.TournSettingsChanged = 1;
    EXPECT_TRUE(NT_UpdateNTSetting());
    EXPECT_EQ(KGlob.TournSettingsChanged, 0);
    const long want[4] = {13, 11, 16, 14};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(NT_Info[i].TournID, want[i]) << "slot " << i;
    // The count takes in the two scheduled tournaments as well as the two running ones.
    EXPECT_EQ(NT_TotalCurRunningGame(), 4);
    EXPECT_FALSE(NT_UpdateNTSetting()) << "nothing asked for a rebuild";
    KGlob.TournSettingsChanged = 1;
    EXPECT_FALSE(NT_UpdateNTSetting()) << "the same tournaments again change nothing";
}

// Records are met from the last back, so of the two records for 22 the third is kept and the
// second gets the deletion mark.
TEST_F(RunningTableTest, APassedEndIsWrittenBackAsEndedAndADuplicateIsDeleted)
{
    const time_t now = g_testNow;
    WriteTournaments({
        {21, 1, TOURN_STATUS_RUNNING, now - 2 * kHour, now - kHour, 0, {"A"}},
        {22, 2, TOURN_STATUS_SCHEDULED, now - kHour, now + kHour, 0, {"A"}},
        {22, 2, TOURN_STATUS_SCHEDULED, now - kHour, now + kHour, 0, {"A"}},
        {23, 400, TOURN_STATUS_RUNNING, now - kHour, now + kHour, 0, {"A"}},
    });
    Rebuild();
    EXPECT_EQ(NT_Info[0].TournID, 22);
    EXPECT_EQ(NT_Info[0].Status, TOURN_STATUS_RUNNING) << "a start that has passed runs it";
    EXPECT_EQ(NT_Info[1].TournID, 21) << "the ended one takes a slot among the ended";
    EXPECT_EQ(NT_Info[1].Status, TOURN_STATUS_ENDED);
    EXPECT_EQ(NT_Info[2].TournID, -1) << "a game the machine lacks gets no slot";
    // The rebuild corrects the stored status too: 21 went in as running and now reads 3 (ended),
    // the kept 22 went in as scheduled and now reads 2 (running).
    EXPECT_EQ(DumpField("tourney.dbf", 1, "STATUS"), "3");
    EXPECT_EQ(DumpField("tourney.dbf", 3, "STATUS"), "2");
    EXPECT_EQ(DumpRecord("tourney.dbf", 2).substr(0, 4), "2 '*") << "the one met second is deleted";
}

TEST_F(RunningTableTest, WithoutATournamentTableEverySlotReadsNone)
{
    KGlob.TournSettingsChanged = 1;
    EXPECT_TRUE(NT_UpdateNTSetting());
    for (const NT_GameSetting& s : NT_Info) {
        EXPECT_STREQ(s.Name, "NONE");
        EXPECT_EQ(s.Status, 0);
    }
}

// After the first rebuild no other is asked for: NT_IsNTRunningGame itself holds the slot against
// the clock and moves the status on, in NT_Info and in tourney.dbf. A call that looks like a plain
// question can therefore write to the table.
TEST_F(RunningTableTest, StatusesMoveForwardAsTheClockPasses)
{
    const time_t now = g_testNow;
    WriteTournaments({{31, 7, TOURN_STATUS_SCHEDULED, now + kHour, now + 2 * kHour, 0, {"A"}}});
    Rebuild();
    ASSERT_EQ(NT_Info[0].TournID, 31);
    EXPECT_FALSE(NT_IsNTRunningGame(7)) << "before the start";
    // A scheduled tournament already owns its channel, which is its slot number; NT_NO_CHANNEL
    // answers for a game without a slot.
    EXPECT_EQ(NT_GameChannel(7), 0);
    EXPECT_EQ(NT_GameChannel(8), NT_NO_CHANNEL);

    // The second of the start itself already counts as running.
    g_testNow = now + kHour;
    EXPECT_TRUE(NT_IsNTRunningGame(7));
    EXPECT_EQ(NT_Info[0].Status, TOURN_STATUS_RUNNING);
    EXPECT_EQ(DumpField("tourney.dbf", 1, "STATUS"), "2");
    EXPECT_TRUE(NT_IsNTRunningChannel(0));

    g_testNow = now + 2 * kHour + 1;
    EXPECT_FALSE(NT_IsNTRunningGame(7));
    EXPECT_EQ(NT_Info[0].Status, TOURN_STATUS_ENDED);
    EXPECT_EQ(DumpField("tourney.dbf", 1, "STATUS"), "3");
    EXPECT_FALSE(NT_IsNTRunningChannel(0));
    EXPECT_FALSE(NT_IsNTRunningChannel(9)) << "no slot 9";
}

TEST_F(RunningTableTest, ThePriceOfAPlay)
{
    const time_t now = g_testNow;
    KGlob.Games[5].Price = 3;
    // A cost of 0 falls back to the game's own price, here 3. The result is an unsigned char, so
    // 300 is held at 255 instead of wrapping to 44.
    WriteTournaments({
        {41, 5, TOURN_STATUS_RUNNING, now - kHour, now + kHour, 0, {"A"}},
        {42, 6, TOURN_STATUS_RUNNING, now - kHour, now + kHour, 300, {"A"}},
        {43, 7, TOURN_STATUS_RUNNING, now - kHour, now + kHour, 4, {"A"}},
        {44, 8, TOURN_STATUS_RUNNING, now - kHour, now + kHour, -6, {"A"}},
    });
    Rebuild();
    struct {
        long id;
        unsigned char cost;
    } cases[] = {{41, 3}, {42, 255}, {43, 4}, {44, 2}};
    for (const auto& c : cases) {
        int slot = -1;
        // The slot is looked up by tournament number because slots are not filled in record order.
        for (int i = 0; i < 4; ++i)
            if (NT_Info[i].TournID == c.id) slot = i;
        ASSERT_GE(slot, 0) << c.id;
        EXPECT_EQ(NT_GetGameCost(static_cast<unsigned char>(slot)), c.cost) << "tournament " << c.id;
    }
    EXPECT_EQ(NT_GetGameCost(4), 0);
}

TEST_F(RunningTableTest, APlayIsBookedInTheSlotTheTablesAndTheSetupRecord)
{
    const time_t now = g_testNow;
    WriteTournaments({{51, 9, TOURN_STATUS_RUNNING, now - kHour, now + kHour, 6, {"A"}}});
    Rebuild();
    {
        // Both tables have to exist before NT_AddRecord enters the player; the block ends the two
        // table objects before the bookings start.
        CDBPlayer p;
        ASSERT_TRUE(p.Create());
        CDBPlayerScores s;
        ASSERT_TRUE(s.Create());
    }
    // A reference to the global record, not a copy, so the plays booked below show up in r.plays.
    NT_RECORD& r = NT_CurRecord;
    std::snprintf(r.handle, sizeof r.handle, "PLAYER");
    std::snprintf(r.PIN, sizeof r.PIN, "1234");
    ASSERT_TRUE(NT_AddRecord(0, &r));
    // Two plays at 6 credits each: the play counters read 2 and the credit counters 12.
    // NT_GetPlays is one of the credit counters, NT_GetTimesPlayed counts the plays.
    NT_IncrementPlays(0);
    NT_IncrementPlays(0);
    EXPECT_EQ(NT_GetTimesPlayed(0), 2u);
    EXPECT_EQ(NT_GetPlays(0), 12u);
    EXPECT_EQ(r.plays[0], 2u);
    EXPECT_EQ(KGlob.TournamentPlays, 2u);
    EXPECT_EQ(DumpField("tourney.dbf", 1, "TOTPLAYS"), "2");
    EXPECT_EQ(DumpField("tourney.dbf", 1, "TOTCREDITS"), "12");
    EXPECT_EQ(DumpField("scores.dbf", 1, "NUMPLAYS"), "2");
    EXPECT_EQ(DumpField("scores.dbf", 1, "NEWPLAYS"), "2");
    NT_SysSetup setup;
    EXPECT_EQ(setup.LifeTimePlayed(), 2u);
    EXPECT_EQ(setup.LifeTimeCredits(), 12u);
    EXPECT_EQ(setup.CurrentCredits(), 12u);
}

TEST_F(RunningTableTest, TimesAreRoundedToFiveMinutesOnTheTwelveHourClock)
{
    // The expected texts are in local time, so the zone is pinned to UTC; tzset makes the C
    // library take up the new setting.
    setenv("TZ", "UTC0", 1);
    tzset();
    const time_t day = 1765065600; // 2025-12-07 00:00 UTC
    // Rounding goes to the nearest five minutes, with the half going up: 14:02:29 is 149 seconds
    // past the hour and falls to 2:00, 14:02:30 is 150 and rises to 2:05.
    struct {
        time_t t;
        const char* text;
    } cases[] = {
        {day, "Dec 7, 12:00am"},
        {day + 12 * kHour, "Dec 7, 12:00pm"},
        {day + 14 * kHour + 3 * 60, "Dec 7, 2:05pm"},
        {day + 14 * kHour + 2 * 60 + 29, "Dec 7, 2:00pm"},
        {day + 14 * kHour + 2 * 60 + 30, "Dec 7, 2:05pm"},
    };
    char text[NT_TIME_STR_SIZE];
    for (const auto& c : cases) {
        NT_GetTimeStr(text, static_cast<long>(c.t));
        EXPECT_STREQ(text, c.text);
    }
    // In this language the day comes before the month and the clock runs to 24 hours.
    NVRAMData.CurrentLanguage = 2;
    NT_GetTimeStr(text, static_cast<long>(day + 14 * kHour));
    EXPECT_STREQ(text, "7 Dec, 14:00");
    char small[8];
    NT_GetTimeStrN(small, sizeof small, static_cast<long>(day));
    EXPECT_EQ(std::strlen(small), 7u) << "a short buffer is never overrun";
}

TEST_F(RunningTableTest, TheTournamentOptionDecidesAvailability)
{
    NVRAMData.Options[OptTournament] = 0;
    // With argument 0 the option alone decides; with argument 2 a tournament table must exist as
    // well.
    EXPECT_EQ(NTournSupported(0), 0);
    NVRAMData.Options[OptTournament] = 255;
    EXPECT_EQ(NTournSupported(0), 1) << "on, without any table";
    EXPECT_EQ(NTournSupported(2), 0);
    WriteTournaments({{61, 1, TOURN_STATUS_SCHEDULED, g_testNow, g_testNow + kHour, 0, {"A"}}});
    EXPECT_EQ(NTournSupported(2), 1);
}

TEST_F(RunningTableTest, NumbersTooLargeForTheirFieldAreClampedNotCut)
{
    WriteTournaments({{71, 1, TOURN_STATUS_RUNNING, g_testNow - kHour, g_testNow + kHour, 0, {"A"}}});
    {
        CDBTournament t;
        ASSERT_TRUE(t.Open());
        ASSERT_TRUE(t.Find_ID(71, FIND_FIRST));
        // The fields are eight characters wide and a minus sign takes one of them, so the limits
        // are 99999999 and -9999999.
        t.TotCredits = 123456789;
        t.TotPlays = -12345678;
        ASSERT_TRUE(t.Write_Record());
    }
    EXPECT_EQ(DumpField("tourney.dbf", 1, "TOTCREDITS"), "99999999");
    EXPECT_EQ(DumpField("tourney.dbf", 1, "TOTPLAYS"), "-9999999");
}

} // namespace
