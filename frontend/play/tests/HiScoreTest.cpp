// The high-score tables: who enters where, the quiz category tables, expiry,
// the foul-name lists, the free replay, damaged tables in the settings image
// and the play statistics.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "CoreGlobals.h"
#include "TempMachineRoot.h"
#include "HiScore.h"
#include "Modules.h"
#include "NVRAMImage.h"
#include "PlayStats.h"
#include "kglob.h"

namespace {

// Writes a test file whole, making its folder first. The path must hold a slash, since the part
// before the last one is what gets created. A failed ASSERT here only leaves this helper, and the
// calling test runs on with a failure recorded.
void WriteFile(const std::string& path, const std::string& bytes)
{
    const std::string folder = path.substr(0, path.rfind('/'));
    ASSERT_EQ(system(("mkdir -p '" + folder + "'").c_str()), 0);
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The length comes from the string, not from a terminator, so lists with NUL bytes inside
    // reach the disk complete.
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// Fills all ten rows, so nothing of an earlier case survives: rows past the end of `scores` get
// score 0. The memset also leaves each date at 0, which expiry treats as "never", so a test that
// wants an old row must date it itself.
void FillTable(HScores* table, const std::vector<uint32_t>& scores)
{
    for (int i = 0; i < HISCORE_TABLE_ROWS; ++i) {
        memset(&table[i], 0, sizeof table[i]);
        snprintf(table[i].Name, sizeof table[i].Name, "OLD%d", i);
        table[i].Score = i < static_cast<int>(scores.size()) ? scores[i] : 0;
    }
}

// Shared ground for the table tests: a temporary machine folder, game 5 as the current game with
// one player, and core globals under a guard. Tests fill NVRAMData and PlrScore, call HiScoreInit
// to build the working tables in HiScrG, and compare.
class HiScoreTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(machine.Ok());
        NVRAMData.CurrentLanguage = 1;
        // A name that is no quiz, so HiScoreInit builds a single table. The art name takes part in
        // that choice along with the game number.
        snprintf(ActiveGame, sizeof ActiveGame, "Spacerun");
        PlayGame = 5;
        KGlob.CurrentGame = 5;
        KGlob.NumPlayers = 1;
    }
    void TearDown() override
    {
        // HiScoreInit leaves its working tables in this global. They are freed here and the
        // pointer cleared, so the next test starts without a stale one; deleting null is harmless
        // for tests that never built them.
        delete HiScrG;
        HiScrG = nullptr;
    }
    // A case of a table starts from the game SetUp made current; the rest of
    // the globals as a process starts them.
    static void StartCase()
    {
        testsupport::ResetCoreGlobals({KORBA_KEEP(NVRAMData.CurrentLanguage), KORBA_KEEP(ActiveGame),
            KORBA_KEEP(PlayGame), KORBA_KEEP(KGlob.CurrentGame), KORBA_KEEP(KGlob.NumPlayers)});
    }

    // Declared before the machine, so it is destroyed after it: the temporary folder goes first,
    // then the guard.
    testsupport::CoreGlobalsGuard globals;
    testsupport::TempMachineRoot machine{"korba-hiscore"};
    // A reference into `machine`, so it has to stay declared after it.
    const std::string& root = machine.Path();
};

// ---- Who enters where ----------------------------------------------------

struct EntryCase {
    const char* what;
    // Stored scores from the top down; missing rows count as 0.
    std::vector<uint32_t> table;
    int players;
    // One score per player in playing order. It may be shorter than `players`; the remaining
    // scores are then not set by the case.
    std::vector<uint32_t> scores;
    std::vector<uint32_t> expectScores;
    // Marks are 1-based, and 0 stands for an entry that was already stored.
    std::vector<int> expectPlayers; // player mark of each position after the build
};

// Only the best score of a game enters, and everyone who reached it enters with it. In the first
// case 550, 550 and 500 are played: both 550s go in below the stored 600 at positions 5 and 6, the
// stored 200 and 100 drop off, and the 500 in the result is the old one, with mark 0.
TEST_F(HiScoreTables, InsertionOrderAndTies)
{
    const std::vector<uint32_t> base = {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100};
    const EntryCase cases[] = {
        {"two tied best scores enter in playing order; the lower third does not", base, 3, {550, 550, 500},
            {1000, 900, 800, 700, 600, 550, 550, 500, 400, 300}, {0, 0, 0, 0, 0, 1, 2, 0, 0, 0}},
        {"a score equal to the tenth entry does not enter", base, 1, {100}, base, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a later higher score replaces the earlier candidate", base, 2, {300, 700},
            {1000, 900, 800, 700, 700, 600, 500, 400, 300, 200}, {0, 0, 0, 0, 2, 0, 0, 0, 0, 0}},
        {"an equal stored score stays above the new one", base, 1, {600},
            {1000, 900, 800, 700, 600, 600, 500, 400, 300, 200}, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {"an empty table takes the first score at the top", {}, 1, {10}, {10, 0, 0, 0, 0, 0, 0, 0, 0, 0},
            {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"scores above 2^31 are large, not negative", base, 1, {0x80000000u},
            {0x80000000u, 1000, 900, 800, 700, 600, 500, 400, 300, 200}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a tie that only fits once takes the last place once", {100, 100, 100, 100, 100, 100, 100, 100, 100, 5}, 2,
            {50, 50}, {100, 100, 100, 100, 100, 100, 100, 100, 100, 50}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"a zero score enters nothing", {}, 1, {0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"four tied players all enter", base, 4, {650, 650, 650, 650},
            {1000, 900, 800, 700, 650, 650, 650, 650, 600, 500}, {0, 0, 0, 0, 1, 2, 3, 4, 0, 0}},
        {"a fifth player shares the fourth slot and enters only once", base, 5, {0, 0, 0, 650},
            {1000, 900, 800, 700, 650, 600, 500, 400, 300, 200}, {0, 0, 0, 0, 4, 0, 0, 0, 0, 0}},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.what);
        StartCase();
        // The row index must match the game number SetUp put in PlayGame and KGlob.CurrentGame, or
        // the build would read another game's table.
        FillTable(NVRAMData.HiScores[5], c.table);
        KGlob.NumPlayers = static_cast<uint8_t>(c.players);
        for (size_t i = 0; i < c.scores.size(); ++i) PlrScore[i] = c.scores[i];
        HiScoreInit();
        ASSERT_NE(HiScrG, nullptr);
        EXPECT_EQ(HiScrG->Tables, 1);
        bool anyNew = false;
        for (int i = 0; i < HISCORE_TABLE_ROWS; ++i) {
            // The unary plus hands the check a copy of the value instead of a reference to the
            // struct's member.
            EXPECT_EQ(+HiScrG->Entries[0][i].score, c.expectScores[i]) << "position " << i;
            EXPECT_EQ(HiScrG->Entries[0][i].player, c.expectPlayers[i]) << "position " << i;
            if (c.expectPlayers[i]) {
                // A new entry is dated at once but has no name yet; the name is filled in between
                // the build and the store.
                EXPECT_STREQ(HiScrG->Entries[0][i].name, "") << "position " << i;
                EXPECT_NE(+HiScrG->Entries[0][i].date, 0) << "position " << i;
            }
            anyNew = anyNew || c.expectPlayers[i];
        }
        EXPECT_EQ(HiScrG->AnyNew != 0, anyNew);
        // Building the working tables never writes the settings image.
        for (int i = 0; i < HISCORE_TABLE_ROWS; ++i)
            EXPECT_EQ(+NVRAMData.HiScores[5][i].Score, i < static_cast<int>(c.table.size()) ? c.table[i] : 0u);
    }
}

// Follows one entry through build, naming and store. 650 lands at index 4 between 700 and 600, so
// OLD4 with its 600 moves to index 5 and the stored 100 falls off, leaving 200 last.
TEST_F(HiScoreTables, StoringWritesTheWorkingTablesBack)
{
    FillTable(NVRAMData.HiScores[5], {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100});
    // Plants a mark in the last three bytes of the 16-byte name field before the build, to show
    // later that the store copies 13 bytes and no more.
    memcpy(NVRAMData.HiScores[5][4].Name + 13, "XYZ", 3);
    PlrScore[0] = 650;
    HiScoreInit();
    // Stands in for the name entry: name and language are written straight into the working row
    // before it is stored.
    snprintf(HiScrG->Entries[0][4].name, sizeof HiScrG->Entries[0][4].name, "NEWNAME");
    HiScrG->Entries[0][4].language = 3;
    LoadHiScoreStruc(0, 2);
    const HScores* t = NVRAMData.HiScores[5];
    EXPECT_STREQ(t[4].Name, "NEWNAME");
    EXPECT_EQ(+t[4].Score, 650u);
    EXPECT_EQ(+t[4].LangIndex, 3);
    EXPECT_STREQ(t[5].Name, "OLD4");
    EXPECT_EQ(+t[5].Score, 600u);
    EXPECT_EQ(+t[9].Score, 200u);
    // The three name bytes beyond the 13 stored keep what they held.
    EXPECT_EQ(std::string(t[4].Name + 13, 3), std::string("XYZ"));
}

// ---- Quiz games ----------------------------------------------------------

TEST_F(HiScoreTables, QuizPlayersCompeteOnlyInTheirCategory)
{
    struct QuizCase {
        const char* art;
        uint8_t playGame;
        uint8_t currentGame;
        // Points at rows of ten, so the first index is the category and the second the position.
        HScores (*tables)[10];
    };
    const QuizCase cases[] = {
        {"QUIZMORA", 3, 3, NVRAMData.CatHiScores3}, {"quiznova", 33, 33, NVRAMData.CatHiScores33},
        {"Quizmora", 50, 50, NVRAMData.CatHiScores3}, // the art name decides, not the number
    };
    for (const QuizCase& c : cases) {
        SCOPED_TRACE(c.art);
        // Keeps nothing, so the case must set the name, both game numbers and the player count
        // again below.
        testsupport::ResetCoreGlobals();
        snprintf(ActiveGame, sizeof ActiveGame, "%s", c.art);
        PlayGame = c.playGame;
        KGlob.CurrentGame = c.currentGame;
        KGlob.NumPlayers = 4;
        // Players 1 and 3 share category 2, player 2 is alone in 5 and player 4 in 0. With the
        // scores below, 600 beats 500 within category 2, while 400 and 100 each lead their own
        // table although they are lower.
        const uint8_t cats[4] = {2, 5, 2, 0};
        memcpy(PlrCat, cats, 4);
        const uint32_t scores[4] = {500, 400, 600, 100};
        memcpy(PlrScore, scores, sizeof scores);
        HiScoreInit();
        // One working table for each category, 0 to 6.
        ASSERT_EQ(HiScrG->Tables, 7);
        EXPECT_EQ(HiScrG->Entries[2][0].player, 3); // 600 beat 500 of the same category
        // Best-only entry holds per category too: the 500 stays out although the row below the 600
        // is free.
        EXPECT_EQ(HiScrG->Entries[2][1].player, 0);
        EXPECT_EQ(HiScrG->Entries[5][0].player, 2);
        EXPECT_EQ(HiScrG->Entries[0][0].player, 4);
        for (int t : {1, 3, 4, 6}) EXPECT_EQ(HiScrG->Entries[t][0].player, 0) << "table " << t;
        SaveNames();
        EXPECT_EQ(+c.tables[2][0].Score, 600u);
        EXPECT_EQ(+c.tables[5][0].Score, 400u);
        // The quiz scores went to the category tables alone; the ordinary table of the same game
        // number stays empty.
        EXPECT_EQ(+NVRAMData.HiScores[c.currentGame][0].Score, 0u);
        // Freed here because the loop builds anew for each case, and TearDown would only see the
        // last one.
        delete HiScrG;
        HiScrG = nullptr;
    }
}

// The counterpart of the case above with number 50: with 79 and 80 the quiz art name does not make
// a quiz, and the score goes to one plain table.
TEST_F(HiScoreTables, QuizNumbersOfTheLinkedEditionsUseTheirOwnTable)
{
    for (const auto& [art, number] : {std::pair<const char*, uint8_t>{"Quizmora", 79}, {"Quiznova", 80}}) {
        testsupport::ResetCoreGlobals({KORBA_KEEP(KGlob.NumPlayers)});
        snprintf(ActiveGame, sizeof ActiveGame, "%s", art);
        PlayGame = number;
        KGlob.CurrentGame = number;
        // A category other than 0 is set on purpose, so that the check below can see HiScoreInit
        // clear it.
        PlrCat[0] = 4;
        PlrScore[0] = 77;
        HiScoreInit();
        ASSERT_EQ(HiScrG->Tables, 1) << art;
        EXPECT_EQ(PlrCat[0], 0) << "a game that is not a quiz has no categories";
        EXPECT_EQ(HiScrG->Entries[0][0].player, 1) << art;
        delete HiScrG;
        HiScrG = nullptr;
    }
}

// The name fills its array with no NUL at all, so a compare that relied on a terminator would run
// on into whatever follows. The game must come out as no quiz.
TEST_F(HiScoreTables, ArtNameWithoutTerminatorIsNotReadPastItsEnd)
{
    memset(ActiveGame, 'Q', sizeof ActiveGame);
    PlrScore[0] = 5;
    HiScoreInit();
    EXPECT_EQ(HiScrG->Tables, 1);
    EXPECT_EQ(HiScrG->Quiz3 | HiScrG->Quiz33, 0);
}

// ---- Expiry --------------------------------------------------------------

struct ExpiryCase {
    const char* what;
    // The age limit in weeks; 0 makes every dated entry too old.
    unsigned weeks;
    std::vector<long> ageDays; // per position; a large negative age is a future date; 99999 = date 0
    // What CheckScoreDates returns: 1 for the top entry, 2 for the second, and 4 whenever anything
    // expired. A top entry alone therefore gives 5, the second alone 6, both 7, and a lower one
    // just 4.
    unsigned long bits;
    std::vector<uint32_t> expectScores;
};

TEST_F(HiScoreTables, ExpiryTable)
{
    // A fixed clock passed to the check, so the ages do not depend on when the test runs. Even the
    // date 3000 days ahead, 2059200000, still fits the 32-bit date field.
    const long now = 1800000000;
    const long day = 86400;
    const std::vector<uint32_t> scores = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    // Rows below an expired one move up and the end is filled with score 0. The bits go by the
    // position before that move: with weeks 0 the undated 9 slides to the top and the dated rows
    // after it go as well, yet bit 2 stays clear because the second entry itself never expired.
    const ExpiryCase cases[] = {
        {"nothing old", 1, {1, 2, 3, 4, 5, 6, 6, 6, 6, 6}, 0, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"the top entry expires", 1, {8, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 4 | 1, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"the second entry expires", 2, {1, 15, 1, 1, 1, 1, 1, 1, 1, 1}, 4 | 2, {10, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"two old entries in a row both go", 1, {30, 30, 1, 1, 1, 1, 1, 1, 1, 1}, 7, {8, 7, 6, 5, 4, 3, 2, 1, 0, 0}},
        {"a lower entry only sets bit 2", 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 9}, 4, {10, 9, 8, 7, 6, 5, 4, 3, 2, 0}},
        {"date 0 never expires", 1, {99999, 99999, 99999, 99999, 99999, 99999, 99999, 99999, 99999, 99999}, 0,
            {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"a future date does not expire", 1, {-3000, -1, 1, 1, 1, 1, 1, 1, 1, 1}, 0, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"seven weeks keep a six-week-old entry", 7, {42, 50, 1, 1, 1, 1, 1, 1, 1, 1}, 4 | 2,
            {10, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"weeks 0 expire every dated entry", 0, {1, 99999, 1, 1, 1, 1, 1, 1, 1, 1}, 4 | 1,
            {9, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const ExpiryCase& c : cases) {
        SCOPED_TRACE(c.what);
        HScores table[10];
        FillTable(table, scores);
        for (int i = 0; i < 10; ++i)
            table[i].Date = c.ageDays[i] == 99999 ? 0 : static_cast<int32_t>(now - c.ageDays[i] * day);
        NVRAMData.AutoClearHiScoresWeek = c.weeks;
        EXPECT_EQ(CheckScoreDates(table, now), c.bits);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(+table[i].Score, c.expectScores[i]) << "position " << i;
        // The row freed at the end gets a filler name and date 0, so the filler can't expire in
        // its turn.
        if (c.bits & 4) {
            EXPECT_STREQ(table[9].Name, "QUORVATIX");
            EXPECT_EQ(+table[9].Date, 0);
        }
    }
}

// The limit is strict: one week is 7 * 86400 = 604800 seconds, and an entry of exactly that age
// stays while one second more removes it. The other rows have date 0 from FillTable, so 5 (4 plus
// 1) comes from the top row alone.
TEST_F(HiScoreTables, ExpiryAtExactlyTheLimitKeepsTheEntry)
{
    HScores table[10];
    FillTable(table, {5, 4, 3, 2, 1});
    const long now = 1800000000;
    NVRAMData.AutoClearHiScoresWeek = 1;
    table[0].Date = static_cast<int32_t>(now - 604800);
    EXPECT_EQ(CheckScoreDates(table, now), 0u);
    table[0].Date = static_cast<int32_t>(now - 604801);
    EXPECT_EQ(CheckScoreDates(table, now), 5u);
}

// Which tables are checked depends on game and play mode. Game 3 uses its category tables in mode
// 0 and its ordinary table in mode 1, game 33 is checked by category even in mode 1, and game 12
// has just the ordinary one. Category 6 is the last, so the check has to reach the end of the set.
TEST_F(HiScoreTables, GameExpiryChoosesTheTablesAndMarksTheImage)
{
    const int32_t old = static_cast<int32_t>(time(nullptr) - 30 * 86400);
    NVRAMData.AutoClearHiScoresWeek = 1;
    struct Case {
        uint8_t game;
        uint8_t playMode;
        HScores* expired; // the table that must lose its entry
        HScores* kept;    // a table that must keep its entry
    };
    const Case cases[] = {
        {3, 0, NVRAMData.CatHiScores3[6], NVRAMData.HiScores[3]},
        {3, 1, NVRAMData.HiScores[3], NVRAMData.CatHiScores3[6]},
        {33, 1, NVRAMData.CatHiScores33[6], NVRAMData.HiScores[33]},
        {12, 0, NVRAMData.HiScores[12], NVRAMData.CatHiScores3[6]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.game));
        for (HScores* t : {c.expired, c.kept}) {
            // Both tables get the same old entry, so the one that keeps its 50 was left alone by
            // choice and not because it was fresh.
            FillTable(t, {50});
            t[0].Date = old;
        }
        KGlob.PlayModeFlag = c.playMode;
        // Cleared for each case, so a 1 afterwards was set by this very call.
        KGlob.NVRAMDirty = 0;
        EXPECT_EQ(CheckHiScoreDates(c.game), 5u);
        EXPECT_EQ(KGlob.NVRAMDirty, 1);
        EXPECT_EQ(+c.expired[0].Score, 0u);
        EXPECT_EQ(+c.kept[0].Score, 50u);
    }
    KGlob.NVRAMDirty = 0;
    EXPECT_EQ(CheckHiScoreDates(200), 0u) << "a number outside the tables has nothing to expire";
    EXPECT_EQ(KGlob.NVRAMDirty, 0);
}

// ---- Foul names ----------------------------------------------------------

struct FoulCase {
    const char* what;
    // A std::string and not a char pointer, because some lists contain NUL bytes.
    std::string file;
    const char* name;
    bool foul;
};

// A name is foul when any word of the list occurs somewhere in it, whatever the case of either.
// The list is rewritten for each row and the answer follows it, so the check has to read the file
// on each call.
TEST_F(HiScoreTables, FoulNameTable)
{
    const std::string list = root + "/usr/local/share/orvel/menugraphics/hiscore/english/badname.dat";
    const std::string longLine = std::string(200, 'Z');
    const std::string first79 = std::string(79, 'Z');
    // The NUL case passes its length, 6, because a plain literal would end at the NUL. In the
    // long-line case the word has 200 letters and the name 79, so it can match only if the line is
    // cut to its first 79 bytes.
    const FoulCase cases[] = {
        {"a word inside the name", "DAMN\nSHIT\n", "XXSHITXX", true},
        {"a clean name", "DAMN\nSHIT\n", "BOB", false},
        {"the name in lower case", "SHIT\n", "shitty", true},
        {"the list in lower case", "shit\n", "ASHIT", true},
        {"blank lines are ignored", "\n\nSHIT\n\n", "BOB", false},
        {"lines of blanks are ignored", "   \n\t\nSHIT\n", "A   B", false},
        {"CR LF line ends", "DAMN\r\nSHIT\r\n", "DAMN", true},
        {"no line end after the last word", "DAMN\nSHIT", "MYSHIT", true},
        {"a NUL inside a word is dropped", std::string("SH\0IT\n", 6), "SHIT", true},
        {"a file of NULs matches nothing", std::string(64, '\0'), "BOB", false},
        {"odd bytes are compared as bytes", "\xFF\xFE\n", "A\xFF\xFE", true},
        {"odd bytes do not match plain names", "\xFF\xFE\x80\n", "ANNA", false},
        {"a long line keeps its first 79 bytes", longLine + "\n", first79.c_str(), true},
        {"an empty file", "", "SHIT", false},
    };
    for (const FoulCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(list, c.file);
        // Room for the longest name, 79 letters and a terminator. The check gets this writable
        // copy, so the comparison with the original below shows whether it altered it.
        char name[96];
        snprintf(name, sizeof name, "%s", c.name);
        EXPECT_EQ(HiScr_CheckFoulName(name, 0), c.foul);
        EXPECT_STREQ(name, c.name) << "the caller's name is not changed";
    }
}

// Each name holds a word of one list only, so the crossed calls would come out true if the second
// argument picked the wrong file or both were read.
TEST_F(HiScoreTables, FoulNameTestReadsTheTournamentListForList1)
{
    const std::string folder = root + "/usr/local/share/orvel/menugraphics/hiscore/english/";
    WriteFile(folder + "badname.dat", "PLAYERWORD\n");
    WriteFile(folder + "nt_bad.dat", "TOURNWORD\n");
    char a[] = "MYPLAYERWORD";
    char b[] = "MYTOURNWORD";
    EXPECT_TRUE(HiScr_CheckFoulName(a, 0));
    EXPECT_FALSE(HiScr_CheckFoulName(a, 1));
    EXPECT_TRUE(HiScr_CheckFoulName(b, 1));
    EXPECT_FALSE(HiScr_CheckFoulName(b, 0));
}

// The folder is looked up at each call: without a German list the English one serves, which lacks
// this word, and as soon as the German file exists the same name is foul without any restart.
TEST_F(HiScoreTables, FoulNameListFollowsTheLanguageFolder)
{
    const std::string hs = root + "/usr/local/share/orvel/menugraphics/hiscore/";
    WriteFile(hs + "english/badname.dat", "ENGWORD\n");
    char name[] = "GERWORD";
    NVRAMData.CurrentLanguage = 2; // German, no folder yet: the English list
    EXPECT_FALSE(HiScr_CheckFoulName(name, 0));
    WriteFile(hs + "german/badname.dat", "GERWORD\n");
    EXPECT_TRUE(HiScr_CheckFoulName(name, 0));
}

// The temporary machine has no list at all. The name passes, and the message on stderr has to
// carry the path that was tried.
TEST_F(HiScoreTables, MissingFoulNameFileIsReportedAndTheNameIsClean)
{
    char name[] = "ANYTHING";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(HiScr_CheckFoulName(name, 0));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error opening foul name file"), std::string::npos) << err;
    EXPECT_NE(err.find("english/badname.dat"), std::string::npos) << err;
}

// ---- Free replay ---------------------------------------------------------

struct ReplayCase {
    const char* what;
    uint8_t option, playMode, link;
    // The score the game asks for before it grants a replay; 0 means the game grants none.
    uint32_t replayScore;
    int players;
    uint32_t first, second;
    // BonusPlay before the call, to see that a lost game resets it.
    uint8_t before;
    // Both the return value and the new BonusPlay: 0 for none, 1 for one winner, 2 for two players
    // tied at the winning score.
    uint8_t expect;
};

// The winning score must be above both the stored best, 1000 here, and the game's replay score.
// 1500 against 500 grants one, 1500 against 2000 none, and 900 or an equal 1000 fails on the best.
// Scores of players beyond NumPlayers are ignored.
TEST_F(HiScoreTables, ReplayTable)
{
    const ReplayCase cases[] = {
        {"first player beats best and replay score", 1, 0, 0, 500, 1, 1500, 0, 0, 1},
        {"beats the best but not the replay score", 1, 0, 0, 2000, 1, 1500, 0, 0, 0},
        {"beats the replay score but not the best", 1, 0, 0, 500, 1, 900, 0, 0, 0},
        {"equal to the best is not better", 1, 0, 0, 500, 1, 1000, 0, 0, 0},
        {"two players tied above both", 1, 0, 0, 500, 2, 1500, 1500, 0, 2},
        {"two players above both, not tied", 1, 0, 0, 500, 2, 1500, 1600, 0, 1},
        {"only the second player wins", 1, 0, 0, 500, 2, 10, 1600, 0, 1},
        {"the second score of a one-player game does not count", 1, 0, 0, 500, 1, 10, 1600, 0, 0},
        {"option off leaves the flag as it stands", 0, 0, 0, 500, 1, 1500, 0, 0, 0},
        {"tournament play mode", 1, 1, 0, 500, 1, 1500, 0, 0, 0},
        {"no replay score for the game", 1, 0, 0, 0, 1, 1500, 0, 0, 0},
        {"a linked game", 1, 0, 1, 500, 1, 1500, 0, 0, 0},
        {"a lost game clears an earlier flag", 1, 0, 0, 500, 1, 10, 0, 1, 0},
    };
    for (const ReplayCase& c : cases) {
        SCOPED_TRACE(c.what);
        FillTable(NVRAMData.HiScores[5], {1000});
        NVRAMData.Options[OptBonusReplay] = c.option;
        KGlob.PlayModeFlag = c.playMode;
        KGlob.LinkGameActive = c.link;
        KGlob.Games[5].ReplayScore = c.replayScore;
        KGlob.NumPlayers = static_cast<uint8_t>(c.players);
        BonusPlay = c.before;
        EXPECT_EQ(REPLAY_CheckForReplay(static_cast<int>(c.first), static_cast<int>(c.second), 0, 0, 0), c.expect);
        EXPECT_EQ(BonusPlay, c.expect);
    }
    // The last case left 500 here; the game goes back to granting no replay.
    KGlob.Games[5].ReplayScore = 0;
}

// Spaces alone make no name, but any other character does, even a tab. Null is accepted and counts
// as no name.
TEST(HiScoreText, IsRealNameTable)
{
    struct Case {
        const char* text;
        bool real;
    };
    for (const Case c : {Case{"", false}, Case{"   ", false}, Case{" A ", true}, Case{"BOB", true}, Case{"\t", true}}) {
        char buf[16];
        snprintf(buf, sizeof buf, "%s", c.text);
        EXPECT_EQ(IsRealName(buf), c.real) << "'" << c.text << "'";
    }
    EXPECT_FALSE(IsRealName(nullptr));
    EXPECT_FALSE(TournSupported(0));
    EXPECT_FALSE(MTMustHasName(3));
}

// ---- Damaged tables ------------------------------------------------------

TEST_F(HiScoreTables, GarbageTablesTouchNothingElseOfTheImage)
{
    // Every byte of the image holds a pattern, the game's table included:
    // names without a terminator, dates far in the past and the future.
    uint8_t* image = reinterpret_cast<uint8_t*>(&NVRAMData);
    // Setting the lowest bit keeps every byte above zero, so no string in the image has a
    // terminator. Neighbouring bytes differ, so no stored score can equal the 0xFFFFFFFF played
    // below.
    for (size_t i = 0; i < sizeof NVRAMData; ++i) image[i] = static_cast<uint8_t>(i * 7 + 3) | 0x01;
    NVRAMData.CurrentLanguage = 1;
    NVRAMData.Options[OptAutoClearHiScores] = 1;
    NVRAMData.AutoClearHiScoresWeek = 2;
    HScores* table = NVRAMData.HiScores[5];
    // Odd rows lie near the top of the signed 32-bit range, even ones are negative, far before
    // 1970.
    for (int i = 0; i < 10; ++i) table[i].Date = (i % 2) ? 0x7FFFFFF0 : static_cast<int32_t>(0x80000010);
    // Taken after the fields above were set and before the build, so any later difference comes
    // from HiScoreInit or the store.
    std::vector<uint8_t> before(image, image + sizeof NVRAMData);

    KGlob.NumPlayers = 2;
    PlrScore[0] = 0xFFFFFFFFu;
    PlrScore[1] = 12;
    HiScoreInit();
    for (int i = 0; i < HISCORE_TABLE_ROWS; ++i) {
        // The working names must be cut and terminated, although the stored ones have no end.
        EXPECT_LE(strlen(HiScrG->Entries[0][i].name), static_cast<size_t>(HISCORE_NAME_MAX)) << i;
    }
    EXPECT_EQ(HiScrG->Entries[0][0].player, 1);
    LoadHiScoreStruc(0, 2);

    // The byte range of game 5's ten rows, the one place the store may write.
    const size_t tableStart = offsetof(NVRAMImage, HiScores) + 5 * sizeof(HScores) * 10;
    const size_t tableEnd = tableStart + sizeof(HScores) * 10;
    size_t changedOutside = 0;
    for (size_t i = 0; i < sizeof NVRAMData; ++i)
        if ((i < tableStart || i >= tableEnd) && image[i] != before[i]) ++changedOutside;
    EXPECT_EQ(changedOutside, 0u);
    EXPECT_EQ(+table[0].Score, 0xFFFFFFFFu);
    for (int i = 0; i < 10; ++i)
        EXPECT_LE(strnlen(table[i].Name, 16), 12u) << "stored names end within 13 bytes, position " << i;
}

// ---- Play statistics -----------------------------------------------------

struct StatsCase {
    const char* what;
    GameStats start;
    // Length of the whole game. It is divided by the number of players before it is booked: 240
    // seconds with two players count as 120.
    uint32_t seconds;
    unsigned players;
    bool linkRan, linkOnly;
    // Games booked earlier, the weight of the old average.
    uint32_t plays;
    unsigned min, avg, max, linkPlays;
    // Counts by size of the game: index 0 for one player, index 3 for four or more.
    std::vector<uint16_t> playerPlays;
};

// The average is weighted and rounded down: 200 over 3 plays and a new 400 give (600 + 400) / 4 =
// 250, and a new 50 gives 650 / 4 = 162. Minimum and average stop at 1023 and the maximum at 4095,
// the largest their fields hold.
TEST(PlayStatistics, BookingTable)
{
    GameStats fresh{};
    GameStats used{};
    used.MinTime = 100;
    used.AvgTime = 200;
    used.MaxTime = 300;
    used.PlayerPlays[0] = 3;
    const StatsCase cases[] = {
        {"the first game sets all three times", fresh, 240, 2, false, false, 0, 120, 120, 120, 0, {0, 1, 0, 0}},
        {"a longer game moves the maximum and the average", used, 400, 1, false, false, 3, 100, 250, 400, 0,
            {4, 0, 0, 0}},
        {"a shorter game moves the minimum", used, 50, 1, false, false, 3, 50, 162, 300, 0, {4, 0, 0, 0}},
        {"a linked run of a game also played alone only counts", used, 50, 1, true, false, 3, 100, 200, 300, 1,
            {3, 0, 0, 0}},
        {"a linked run of a link-only game books its times", used, 50, 1, true, true, 3, 50, 162, 300, 1, {3, 0, 0, 0}},
        {"times beyond the fields stay at their largest", fresh, 5000, 1, false, false, 0, 1023, 1023, 4095, 0,
            {1, 0, 0, 0}},
        {"a minimum just below the field's top", fresh, 1023, 1, false, false, 0, 1023, 1023, 1023, 0, {1, 0, 0, 0}},
        {"four players", fresh, 400, 4, false, false, 0, 100, 100, 100, 0, {0, 0, 0, 1}},
        {"six players count with the four-player games", fresh, 600, 6, false, false, 0, 100, 100, 100, 0,
            {0, 0, 0, 1}},
        {"no players counts as one", fresh, 60, 0, false, false, 0, 60, 60, 60, 0, {1, 0, 0, 0}},
    };
    for (const StatsCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy, since the booking changes the record in place and the case's start should stay
        // as written.
        GameStats s = c.start;
        BookGameStats(&s, c.seconds, c.players, c.linkRan, c.linkOnly, c.plays);
        EXPECT_EQ(s.MinTime, c.min);
        EXPECT_EQ(s.AvgTime, c.avg);
        EXPECT_EQ(s.MaxTime, c.max);
        EXPECT_EQ(+s.LinkPlays, c.linkPlays);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(+s.PlayerPlays[k], c.playerPlays[k]) << "players " << k + 1;
    }
}

// These records are part of the settings image, so their bits are a file format: minimum in bits 0
// to 9, average in 10 to 19, maximum in 20 to 31, then 16-bit counters from byte 4. Moving a field
// would misread files already saved.
TEST(PlayStatistics, TimesArePackedIntoOneLittleEndianWord)
{
    GameStats s{};
    // This value and the next have opposite bit patterns across all ten bits, so a field shifted
    // by one bit or cut short shows up.
    s.MinTime = 0x155;
    s.AvgTime = 0x2AA;
    s.MaxTime = 0xABC;
    s.LinkPlays = 0x1234;
    s.PlayerPlays[3] = 0xBEEF;
    uint8_t raw[sizeof s];
    memcpy(raw, &s, sizeof s);
    // The top byte is widened to unsigned first; shifted as a plain int it could run into the sign
    // bit.
    const uint32_t word = raw[0] | (raw[1] << 8) | (raw[2] << 16) | (static_cast<uint32_t>(raw[3]) << 24);
    EXPECT_EQ(word & 0x3FF, 0x155u);
    EXPECT_EQ((word >> 10) & 0x3FF, 0x2AAu);
    EXPECT_EQ(word >> 20, 0xABCu);
    EXPECT_EQ(raw[4] | (raw[5] << 8), 0x1234);
    EXPECT_EQ(raw[12] | (raw[13] << 8), 0xBEEF);
}

// The same fixture under another name, so these tests are listed and filtered as a group of their
// own.
class PlayTracking : public HiScoreTables { };

// One game of 300 seconds with two players is 150 each. The current book was empty and takes 150
// for its times, while the life book already holds two player turns of 50 and averages (50 * 2 +
// 300) / 4 = 100.
TEST_F(PlayTracking, BooksBothBooksOfTheCurrentGame)
{
    KGlob.CurrentGame = 7;
    KGlob.NumPlayers = 2;
    KGlob.Games[7].MaxPlayers = 2;
    KGlob.Games[7].LinkPlayers = 0;
    NVRAMData.Games[7].LifeStats.PlayerPlays[1] = 1; // one earlier two-player game, 50 s each
    NVRAMData.Games[7].LifeStats.AvgTime = 50;
    NVRAMData.Games[7].LifeStats.MinTime = 50;
    NVRAMData.Games[7].LifeStats.MaxTime = 50;
    KGlob.System.GameStartTime = 1000000;
    KGlob.System.GameEndTime = 1000000 + 300;
    TrackGamePlay();
    const GMenu& g = NVRAMData.Games[7];
    EXPECT_EQ(+g.CurrStats.PlayerPlays[1], 1);
    EXPECT_EQ(g.CurrStats.MinTime, 150u);
    EXPECT_EQ(g.CurrStats.AvgTime, 150u);
    EXPECT_EQ(+g.LifeStats.PlayerPlays[1], 2);
    EXPECT_EQ(g.LifeStats.MinTime, 50u);
    EXPECT_EQ(g.LifeStats.MaxTime, 150u);
    EXPECT_EQ(g.LifeStats.AvgTime, (50u * 2 + 300) / 4);
    // Nothing of another game moved.
    EXPECT_EQ(+NVRAMData.Games[6].CurrStats.PlayerPlays[1], 0);
}

TEST_F(PlayTracking, MissingEndTimeIsTheBookingTimeAndABackwardClockBooksZero)
{
    KGlob.CurrentGame = 7;
    KGlob.NumPlayers = 1;
    KGlob.System.GameStartTime = time(nullptr) - 42;
    KGlob.System.GameEndTime = 0;
    TrackGamePlay();
    EXPECT_NE(KGlob.System.GameEndTime, 0);
    // Two seconds of slack, because the booking reads the clock itself and may do so after the
    // second has changed.
    EXPECT_NEAR(NVRAMData.Games[7].CurrStats.MaxTime, 42, 2);

    // Clears the first booking, so the zero maximum and the single play below belong to the second
    // one.
    testsupport::ResetCoreGlobals({KORBA_KEEP(KGlob.CurrentGame), KORBA_KEEP(KGlob.NumPlayers)});
    KGlob.System.GameStartTime = 2000000;
    // The end lies before the start. Taken as unsigned, the difference would be huge and fill the
    // field to 4095; it must book as 0, and the play still counts.
    KGlob.System.GameEndTime = 1000000;
    TrackGamePlay();
    EXPECT_EQ(NVRAMData.Games[7].CurrStats.MaxTime, 0u);
    EXPECT_EQ(+NVRAMData.Games[7].CurrStats.PlayerPlays[0], 1);

    KGlob.CurrentGame = 255;
    TrackGamePlay(); // no game: nothing to book, nothing written out of bounds
}

} // namespace
