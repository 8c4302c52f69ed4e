// The high-score pass after a game: table selection, the working tables,
// expiry, the foul-name list, the free replay and storing the names back.
#include "HiScore.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "Bitmap.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "NVRAMImage.h"
#include "NameEntry.h"
#include "PlayStats.h"
#include "TouchInput.h"
#include "VideoClass.h"
#include "audiokit.h"
#include "hostkit.h"
#include "kglob.h"
#include "wirekit.h"
#include "langtran.h"

// Lives for one pass: HiScoreInit allocates it, and HiScore deletes it and sets it null again at
// the end. HiScoreTable, HiScr_InitVars and CreateHiScoreStruct test it first and do nothing
// without it.
HiScoreWork* HiScrG = nullptr;

namespace {

const char kClearedName[] = "QUORVATIX";
constexpr long kSecondsPerWeek = 604800;
// The two quiz arts share their category tables among their games, all but
// these two, which keep a table of their own.
constexpr int kQuizmoraOwnTableGame = 79;
constexpr int kQuiznovaOwnTableGame = 80;

// The four games that decide their own free replay.
bool DecidesOwnReplay(unsigned game)
{
    return game == 0 || game == 16 || game == 38 || game == 39;
}

// Leaves Date at 0, which CheckScoreDates takes as nothing to expire, so a cleared row is not
// removed again.
void ClearEntry(HScores* e)
{
    memset(e, 0, sizeof *e);
    memcpy(e->Name, kClearedName, sizeof kClearedName);
}

// The tables of one game in the settings image: count and first table.
HScores* GameTables(unsigned game, bool quizTables, int* count)
{
    // Game 3 has category tables only when the caller asks for them and otherwise falls through to
    // its plain slot; game 33 gets its categories either way. The result points at the first row,
    // and the caller steps HISCORE_TABLE_ROWS rows to reach the next table.
    if (quizTables && game == 3) {
        *count = NVRAM_QUIZ_CATEGORIES;
        return NVRAMData.CatHiScores3[0];
    }
    if (game == 33) {
        *count = NVRAM_QUIZ_CATEGORIES;
        return NVRAMData.CatHiScores33[0];
    }
    if (game < NVRAM_GAME_SLOTS) {
        *count = 1;
        return NVRAMData.HiScores[game];
    }
    *count = 0;
    return nullptr;
}

} // namespace

// Finds the stored rows behind a working table, chosen by the flags HiScr_InitVars set. Null
// without a pass or for an index at or past Tables, so LoadHiScoreStruc can rely on it for its
// range check.
HScores* HiScoreTable(unsigned char table)
{
    if (!HiScrG || table >= HiScrG->Tables) return nullptr;
    if (HiScrG->Quiz3) return NVRAMData.CatHiScores3[table];
    if (HiScrG->Quiz33) return NVRAMData.CatHiScores33[table];
    return HiScrG->Game < NVRAM_GAME_SLOTS ? NVRAMData.HiScores[HiScrG->Game] : nullptr;
}

void HiScr_InitVars()
{
    if (!HiScrG) return;
    // The art name comes from a module; never read past its 32 bytes.
    char art[sizeof ActiveGame + 1];
    memcpy(art, ActiveGame, sizeof ActiveGame);
    art[sizeof ActiveGame] = 0;
    HiScrG->Game = KGlob.CurrentGame;
    // At most one of the two flags is set. Either gives HISCORE_TABLES_MAX tables; any other game
    // has one, or none when its number lies outside the stored slots, and the loops over tables
    // then do nothing.
    HiScrG->Quiz3 = strcasecmp(art, "Quizmora") == 0 && PlayGame != kQuizmoraOwnTableGame;
    HiScrG->Quiz33 = !HiScrG->Quiz3 && strcasecmp(art, "Quiznova") == 0 && PlayGame != kQuiznovaOwnTableGame;
    if (HiScrG->Quiz3 || HiScrG->Quiz33)
        HiScrG->Tables = HISCORE_TABLES_MAX;
    else
        HiScrG->Tables = HiScrG->Game < NVRAM_GAME_SLOTS ? 1 : 0;
    HiScrG->Balls = 0;
}

// Direction 1 copies the stored rows into the working table, 2 copies them back; any other value
// changes nothing.
void LoadHiScoreStruc(unsigned char table, unsigned char direction)
{
    HScores* t = HiScoreTable(table);
    if (!t) return;
    hiscore* w = HiScrG->Entries[table];
    for (int i = 0; i < HISCORE_TABLE_ROWS; ++i) {
        if (direction == 1) {
            // A stored name may lack its terminator: take at most 12 bytes.
            const size_t len = strnlen(t[i].Name, HISCORE_NAME_MAX);
            memcpy(w[i].name, t[i].Name, len);
            memset(w[i].name + len, 0, sizeof w[i].name - len);
            w[i].score = t[i].Score;
            w[i].date = t[i].Date;
            w[i].language = t[i].LangIndex;
            // Zero marks a row that was already stored. CreateHiScoreStruct puts slot + 1 in new
            // rows, and HiScore asks for a name only where this is not zero.
            w[i].player = 0;
        } else if (direction == 2) {
            // The whole buffer is copied next, so the terminator must be in place first.
            w[i].name[HISCORE_NAME_MAX] = 0;
            memcpy(t[i].Name, w[i].name, sizeof w[i].name);
            t[i].Score = w[i].score;
            t[i].Date = w[i].date;
            t[i].LangIndex = w[i].language;
        }
    }
}

void CreateHiScoreStruct(unsigned char)
{
    if (!HiScrG) return;
    HiScrG->AnyNew = 0;
    // Without categories there is only table 0, and a leftover category would keep a player's slot
    // from matching it in the loop below.
    if (!HiScrG->Quiz3 && !HiScrG->Quiz33) memset(PlrCat, 0, sizeof PlrCat);
    // Expiry works on the stored rows, so it must come before they are loaded; new scores then
    // compete only with what is left.
    if (NVRAMData.Options[OptAutoClearHiScores]) CheckHiScoreDates(HiScrG->Game);

    // Players beyond the fourth share the fourth slot; each slot competes once.
    const int players = KGlob.NumPlayers < 4 ? KGlob.NumPlayers : 4;
    const int32_t now = static_cast<int32_t>(time(nullptr));

    for (int t = 0; t < HiScrG->Tables; ++t) {
        LoadHiScoreStruc(static_cast<unsigned char>(t), 1);
        hiscore* w = HiScrG->Entries[t];

        uint32_t candScore[4];
        int candSlot[4];
        int count = 0;
        for (int slot = 0; slot < players; ++slot) {
            if (PlrCat[slot] != t) continue;
            const uint32_t score = PlrScore[slot];
            bool beats = false;
            // The comparison is strict: a score that only equals the lowest row does not make the
            // list.
            for (int i = 0; i < HISCORE_TABLE_ROWS; ++i) beats = beats || score > w[i].score;
            if (!beats) continue;
            // Only the best score among this table's slots is entered, along with its ties. With
            // 500, 700 and 700 the first 700 replaces the 500 and resets count to 1, and the
            // second raises it to 2. The 500 is left out even if it beats a row.
            if (count == 0 || score > candScore[0]) {
                candScore[0] = score;
                candSlot[0] = slot;
                count = 1;
            } else if (score == candScore[0]) {
                candScore[count] = score;
                candSlot[count] = slot;
                ++count;
            }
        }
        if (count == 0) continue;

        HiScrG->AnyNew = 1;
        for (int c = 0; c < count; ++c) {
            // A new score goes below equal ones: with rows 900, 700, 500 a new 700 lands at index
            // 2. Tied players therefore stand in slot order.
            int pos = 0;
            while (pos < HISCORE_TABLE_ROWS && w[pos].score >= candScore[c]) ++pos;
            // A tie below a full run of equal scores finds no place left.
            if (pos == HISCORE_TABLE_ROWS) continue;
            // Shifts the lower rows down by one and drops the last. At the last position the size
            // is 0 and that row is simply overwritten.
            memmove(&w[pos + 1], &w[pos], sizeof(hiscore) * (HISCORE_TABLE_ROWS - 1 - pos));
            // The shift leaves the old row's contents here, so its name and language must be wiped
            // before the new player's entry is filled in.
            memset(&w[pos], 0, sizeof w[pos]);
            w[pos].score = candScore[c];
            w[pos].player = static_cast<uint8_t>(candSlot[c] + 1);
            w[pos].date = now;
        }
    }
}

// Starts a pass afresh, dropping any earlier work. HiScr_InitVars must run before
// CreateHiScoreStruct, which depends on the game, the quiz flags and the table count.
void HiScoreInit()
{
    delete HiScrG;
    HiScrG = new HiScoreWork();
    HiScr_InitVars();
    KGlob.Mouse.RemoveAll(0);
    QueFlush();
    CreateHiScoreStruct(0);
}

void SaveNames()
{
    if (HiScrG)
        for (int t = HiScrG->Tables - 1; t >= 0; --t) LoadHiScoreStruc(static_cast<unsigned char>(t), 2);
    PutNVRAM();
}

// Removes the rows older than the set number of weeks and closes the gaps. The result has 4 when
// anything was removed, 1 when the original first row went and 2 when the original second did;
// losing both gives 7.
unsigned long CheckScoreDates(HScores* table, long now)
{
    if (!table) return 0;
    // With 4 weeks the limit is 2,419,200 seconds, and an entry of exactly that age stays.
    const long long limit = static_cast<long long>(NVRAMData.AutoClearHiScoresWeek) * kSecondsPerWeek;
    // Where each entry stood when the check began.
    int origin[HISCORE_TABLE_ROWS];
    for (int i = 0; i < HISCORE_TABLE_ROWS; ++i) origin[i] = i;
    unsigned long result = 0;
    int pos = 0;
    while (pos < HISCORE_TABLE_ROWS) {
        const long long date = table[pos].Date;
        // A date ahead of the clock is not old, whatever its size.
        if (date == 0 || static_cast<long long>(now) - date <= limit) {
            ++pos;
            continue;
        }
        result |= 4;
        if (origin[pos] == 0)
            result |= 1;
        else if (origin[pos] == 1)
            result |= 2;
        // pos stays put because the next row has just moved into it. The loop still ends, since
        // the rows filled in at the bottom have date 0. origin moves in step, so a row is known by
        // its first position even after shifting.
        memmove(&table[pos], &table[pos + 1], sizeof(HScores) * (HISCORE_TABLE_ROWS - 1 - pos));
        memmove(&origin[pos], &origin[pos + 1], sizeof(int) * (HISCORE_TABLE_ROWS - 1 - pos));
        ClearEntry(&table[HISCORE_TABLE_ROWS - 1]);
        origin[HISCORE_TABLE_ROWS - 1] = -1;
    }
    return result;
}

// Merges the results of all the game's tables, so the bits do not tell which table lost a row. The
// settings are marked dirty only when one did.
unsigned long CheckHiScoreDates(unsigned char game)
{
    int count = 0;
    HScores* tables = GameTables(game, KGlob.PlayModeFlag == 0, &count);
    const long now = static_cast<long>(time(nullptr));
    unsigned long result = 0;
    for (int t = 0; t < count; ++t) result |= CheckScoreDates(tables + t * HISCORE_TABLE_ROWS, now);
    if (result & 4) KGlob.NVRAMDirty = 1;
    return result;
}

unsigned char REPLAY_CheckForReplay(int first, int second, int, int, unsigned char)
{
    const unsigned game = KGlob.CurrentGame;
    // When no replay can apply, BonusPlay is returned as it stood, not reset. The range tests must
    // precede the lookup in Games.
    if (!NVRAMData.Options[OptBonusReplay] || KGlob.PlayModeFlag || game >= NVRAM_GAME_SLOTS || game >= GAME_TABLE_ROOM
        || KGlob.Games[game].ReplayScore == 0 || KGlob.LinkGameActive)
        return BonusPlay;

    const uint32_t best = NVRAMData.HiScores[game][0].Score;
    const uint32_t needed = KGlob.Games[game].ReplayScore;
    const uint32_t a = static_cast<uint32_t>(first);
    const uint32_t b = static_cast<uint32_t>(second);
    const bool firstWins = a > best && a > needed;
    const bool secondWins = KGlob.NumPlayers > 1 && b > best && b > needed;

    BonusPlay = 0;
    if (firstWins || secondWins) BonusPlay = 1;
    // A shared win needs equal scores: with a best of 5000 and 3000 needed, 6000 and 6000 give 2,
    // while 6000 and 5500 give 1.
    if (firstWins && secondWins && a == b) BonusPlay = 2;

    if (BonusPlay) {
        Bitmap replay(0, 0, 0, &KGlob.Video, 16);
        if (replay.LoadData("hiscore/replay.img")) {
            const int previous = KGlob.Video.CloseVB();
            replay.Display(0, 0);
            if (previous != -1) KGlob.Video.OpenVB(previous);
        }
        PlayPreWave("solveit", 2);
    }
    return BonusPlay;
}

bool IsRealName(char* text)
{
    if (!text) return false;
    for (; *text; ++text)
        if (*text != ' ') return true;
    return false;
}

bool TournSupported(unsigned char)
{
    return false;
}
bool MTMustHasName(unsigned char)
{
    return false;
}

// Returns the replay flag only when a player made the list, and 0 otherwise, even if a game that
// decides its own replay left BonusPlay set.
unsigned char HiScore(unsigned char)
{
    QueFlush();
    HiScoreInit();
    TrackGamePlay();

    const unsigned game = KGlob.CurrentGame;
    unsigned char result = 0;
    if (!HiScrG->AnyNew) {
        PutNVRAM();
        if (!DecidesOwnReplay(game)) BonusPlay = 0;
    } else {
        KGlob.System.FileDebug("HiScore: Player made list\n");
        Bitmap* nameBack = NameEntrySetup();
        for (int t = 0; t < HiScrG->Tables; ++t) {
            for (int pos = 0; pos < HISCORE_TABLE_ROWS; ++pos) {
                hiscore* e = &HiScrG->Entries[t][pos];
                if (!e->player) continue;
                // The category is set before GetName runs and HiScorePlayer after it, so the
                // latter ends as the row of the last name entered.
                KGlob.HiScoreCategory = static_cast<uint8_t>(t);
                GetName(nameBack, e, static_cast<unsigned char>(pos));
                KGlob.HiScorePlayer = static_cast<uint8_t>(pos);
            }
        }
        if (!DecidesOwnReplay(game)) {
            // A replay flag left from before this game must not grant one.
            BonusPlay = 0;
            REPLAY_CheckForReplay(static_cast<int>(PlrScore[0]), static_cast<int>(PlrScore[1]),
                static_cast<int>(PlrScore[2]), static_cast<int>(PlrScore[3]), 0);
        }
        result = BonusPlay;
        // Must follow the replay check, which compares against the stored best score; saved
        // earlier, a new top score would be compared with itself and never win.
        SaveNames();
        NameEntryCleanup();
    }

    memset(PlrScore, 0, sizeof PlrScore);
    KGlob.System.Delay(1000);
    delete HiScrG;
    HiScrG = nullptr;
    KGlob.Video.CloseVB();
    // A linked game's connections are done with once its scores are in.
    if (KGlob.LinkGameActive) {
        delete g_pCConnects_game;
        g_pCConnects_game = nullptr;
    }
    PlayGame = KGlob.CurrentGame;
    ClearAPreWave("e-song2b");
    KGlob.System.GameEndTime = 0;
    QueFlush();
    return result;
}
