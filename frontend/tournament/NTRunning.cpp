// The running-tournament table: rebuild, status moves, prices, play booking
// and the slot displays.
#include "NTRunning.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "Bitmap.h"
#include "CDBPlayer.h"
#include "CDBPlayerScores.h"
#include "CDBTournament.h"
#include "Credits.h"
#include "Fonts.h"
#include "Graphics.h"
#include "NTPlayerRecord.h"
#include "NTRanking.h"
#include "NTSysSetup.h"
#include "NVRAMImage.h"
#include "ProgramReport.h"
#include "cabkit.h"
#include "kglob.h"
#include "modemkit.h"

namespace {

// Keeps the four-slot table of tournaments in step with the tournament database and answers the
// rest of the program from it. A flagged settings change makes a rebuild fill NT_Info from the
// table, running tournaments first, after which the ranking trees are built at once, later, or in
// a thread of their own. Status moves forward by the clock, both on queries and while a slot is
// drawn, and each move is written back to the table. Booking a play updates the slot, the
// tournament and score tables and the lifetime counters, so it needs the trees finished first.
// Text shown goes through the phrase lookup, which follows the player's language.
NT_GameSetting EmptySlot()
{
    NT_GameSetting s;
    std::memset(&s, 0, sizeof s);
    s.Game = NT_NO_GAME;
    s.TournID = -1;
    return s;
}

// Null means the system clock; NT_Now is the one place that chooses, so a replacement clock
// governs every status move here.
NT_Clock g_clock = nullptr;

// The slot is unsigned, so this one comparison covers the whole range check before NT_Info is
// indexed.
bool ValidSlot(unsigned char slot)
{
    return slot < NT_SLOTS;
}

// A running status passes whatever the times say, so that CheckRunning gets the chance to end a
// tournament whose time is over. Any other status needs the clock inside the window: with Start
// 100 and End 200, a scheduled slot passes at 100 and fails at 200.
bool MeetsRunningTest(const NT_GameSetting& s, time_t now)
{
    return s.Status == TOURN_STATUS_RUNNING || (s.Start <= now && now < s.End);
}

// Moves the slot's status on as the clock has passed its times; true when
// the tournament runs now.
bool CheckRunning(unsigned char slot)
{
    // Callers have already passed MeetsRunningTest. That is why the scheduled case can start the
    // tournament without looking at the times: a scheduled slot gets here only when Start has come
    // and End has not.
    NT_GameSetting& s = NT_Info[slot];
    const time_t now = NT_Now();
    switch (s.Status) {
    case TOURN_STATUS_SCHEDULED:
        s.Status = TOURN_STATUS_RUNNING;
        Save_Tournament_Status(slot);
        return true;
    case TOURN_STATUS_RUNNING:
        if (now > s.End) {
            s.Status = TOURN_STATUS_ENDED;
            Save_Tournament_Status(slot);
            return false;
        }
        return now >= s.Start;
    default:
        // An ended slot can still lie inside its time window and so reach this point; it is not
        // started again.
        return false;
    }
}

// Fills slot n from the tournament record; true when the slot's identity
// (ID, game, price, times or status) changed.
bool FillSlot(NT_GameSetting& s, const CDBTournament& t)
{
    // UpdateSlots has already refused games outside 0 to MAX_GAMES, so the low byte is the whole
    // number here.
    const uint8_t game = static_cast<uint8_t>(t.Game & 0xFF);
    bool changed = false;
    if (s.TournID != t.ID || s.Game != game || s.Credits != t.Credits || s.Start != t.Start || s.End != t.End
        || s.Status != t.Status) {
        changed = true;
        s.TournID = t.ID;
        s.Game = game;
        s.Status = static_cast<uint8_t>(t.Status);
        s.Credits = t.Credits;
        s.Start = t.Start;
        s.End = t.End;
        s.ShowTime = t.ShowDate;
        s.RandSeed = t.RandSeed;
        s.SeedInc = t.SeedInc;
    }
    // Totals, options, scope and texts are refreshed on each call but do not count as a change, so
    // a play booked since the last rebuild does not make the slot look like another tournament.
    s.TimesPlayed = static_cast<uint32_t>(t.TotPlays);
    s.TotalCredits = static_cast<uint32_t>(t.TotCredits);
    s.GameOpts = t.GameOpts;
    s.Scope = static_cast<uint8_t>(t.Scope);
    // NT_CopyCut writes a terminator after the given width, hence the size less one here and for
    // the prizes and groups.
    NT_CopyCut(s.Name, sizeof s.Name - 1, t.Name);
    for (int g = 0; g < NT_GROUPS; ++g) {
        NT_CopyCut(s.Prizes[g], sizeof s.Prizes[g] - 1, t.Prize[g]);
        NT_CopyCut(s.Groups[g], sizeof s.Groups[g] - 1, t.Group[g]);
    }
    return changed;
}

void DeleteSlotTrees(NT_GameSetting& s)
{
    Delete_Ranking_Tree(s.RankTrees);
    Delete_Tree(s.PlayerTree);
    // Delete_Tree takes the root by value and cannot clear it, so the slot's pointer is reset
    // here; otherwise the next lookup or delete would follow freed nodes.
    s.PlayerTree = nullptr;
}

Bitmap* g_tournBmps[2] = {nullptr, nullptr};

} // namespace

NT_GameSetting NT_Info[NT_SLOTS] = {EmptySlot(), EmptySlot(), EmptySlot(), EmptySlot()};
uint8_t tourn_channel = 0;

void NT_SetClock(NT_Clock clock)
{
    g_clock = clock;
}

namespace {

// The table holds the columns of the language it was loaded for: once the
// player chose another on the flags, it is loaded again for that one, or
// the tournament screens would read English.
void FollowCurrentLanguage(UniversalTranslator& table)
{
    const uint32_t current = NVRAMData.CurrentLanguage;
    // The language is a bit flag, so valid values lie from 1 up to, but not including, 1 shifted
    // by LANGUAGE_COUNT. Zero or anything larger leaves the loaded table as it is, and a table
    // already in the current language is not loaded again.
    if (!table.Table || current == 0 || current >= (1u << LANGUAGE_COUNT) || table.Language == current) return;
    table.SetupTransSys(table.Name, table.Kind, current);
}

// A phrase looked up that the table gives no words of the language current:
// the player would read English. A table with no column at all for the
// language (nor for the language standing in for it) fails every phrase.
// Said once a phrase and language; separators ("/") are no phrases.
void ReportNoEntry(UniversalTranslator& table, const char* english, uint32_t language)
{
    // English is the key language and needs no translation, so it ends the check along with a
    // report switched off, a table not loaded, and a null phrase.
    if (!ProgramReportOn() || !table.Table || !english || language == 0 || language == LANG_ENGLISH) return;
    const unsigned long i = LangToInx(language);
    if (i >= LANGUAGE_COUNT) return;
    bool word = false;
    for (const char* p = english; *p && !word; ++p) word = std::isalpha(static_cast<unsigned char>(*p)) != 0;
    if (!word) return;
    // A language that shares the column of index 0 has no words of its own, and a column number at
    // or past Columns would read outside the row.
    const bool noColumn = table.ColumnOf[i] == table.ColumnOf[0] || table.ColumnOf[i] >= table.Columns;
    if (!noColumn) {
        const uint16_t row = table.FindEPhrase(english);
        if (row != PHRASE_NOT_FOUND) {
            // Cells lie row after row: with 8 columns, row 3 and column 2 give cell 26. A null
            // cell, or one holding only spaces, counts as no entry, while the first other
            // character ends the check without a report.
            const char* cell = table.Table[static_cast<size_t>(row) * table.Columns + table.ColumnOf[i]];
            for (const char* p = cell; p && *p; ++p)
                if (*p != ' ') return;
        }
    }
    static std::set<std::string> told;
    // The phrase is recorded only after it has proved missing, and the language is part of the
    // key, so the same phrase is reported again for another language. The newline keeps the two
    // parts apart.
    if (!told.insert(std::string(english) + "\n" + std::to_string(language)).second) return;
    if (noColumn)
        ProgramReport("text untranslated \"%s\" looked up in the phrase table %s, which has no column for %s", english,
            table.Name, GetDBFFieldTitle(language));
    else
        ProgramReport("text untranslated \"%s\" looked up in the phrase table %s with no entry in %s", english,
            table.Name, GetDBFFieldTitle(language));
}

} // namespace

// Never returns null for a phrase that is not null: when the table has no translation, the English
// text itself comes back. The language is followed first, so that the report and the translation
// both use the right columns.
const char* NT_Phrase(const char* english)
{
    UniversalTranslator& table = KGlob.TournamentPhrases;
    FollowCurrentLanguage(table);
    ReportNoEntry(table, english, NVRAMData.CurrentLanguage);
    const char* t = table.Translate(english, NVRAMData.CurrentLanguage);
    return t ? t : english;
}

// Only reports a missing translation for a line that is shown elsewhere; it neither translates nor
// changes the text.
void NT_CallLineShown(const char* english)
{
    if (!english) return;
    UniversalTranslator& table = KGlob.TournamentPhrases;
    FollowCurrentLanguage(table);
    // The progress strip lights its stages by comparing the call's lines
    // with these, which the message service writes in English.
    for (int kept : {20, 21, 22, 32})
        if (std::strcmp(english, net_error[kept]) == 0) return;
    ReportNoEntry(table, english, NVRAMData.CurrentLanguage);
}

// The target must hold width + 1 bytes. With width 3, "ABCDE" becomes "ABC" and a terminator in
// the fourth byte. A null source gives an empty string, and the source needs no terminator if it
// fills the width.
void NT_CopyCut(char* to, size_t width, const char* from)
{
    const size_t n = from ? strnlen(from, width) : 0;
    if (n) std::memcpy(to, from, n);
    to[n] = 0;
}

time_t NT_Now()
{
    return g_clock ? g_clock() : time(nullptr);
}

// Drops the roots without freeing any node, unlike DeleteSlotTrees. Nodes still hanging from a
// slot can no longer be reached through it afterwards.
void NT_ClearTreeRoots()
{
    for (NT_GameSetting& s : NT_Info) {
        for (SIndex*& root : s.RankTrees) root = nullptr;
        s.PlayerTree = nullptr;
    }
}

namespace {
// Set when a rebuild left the slots' trees empty. It is cleared as soon as a build begins, in the
// thread or on the spot, so the same trees are not made twice.
bool g_treesDue = false;
// The build started once the main menu stood; it lives until it is taken
// or the process ends (a build still running then is left to end with it,
// so a stop never waits for the score table's pass).
RankingTreeBuild* g_treeBuild = nullptr;

// Waits for the thread if it is still reading, hands its trees to the slots, then frees the build.
// Does nothing when no build was started.
void FinishTreeBuild()
{
    if (!g_treeBuild) return;
    g_treeBuild->Finish(NT_Info);
    delete g_treeBuild;
    g_treeBuild = nullptr;
}

// Rebuilds the slots only when the settings were flagged as changed. Returns true when a slot's
// identity changed, a slot was emptied or the table would not open; false also covers the case
// where there was nothing to do. With trees false, the trees are left empty and marked as due.
bool UpdateSlots(bool trees)
{
    if (!KGlob.TournSettingsChanged) return false;
    // Cleared before the work, so a table that fails to open is not tried again until something
    // sets the flag anew.
    KGlob.TournSettingsChanged = 0;
    // A rebuild starts from the trees the slots have, and nothing may read
    // the score table in another thread while it rebuilds.
    FinishTreeBuild();

    CDBTournament table;
    if (!table.Open()) {
        for (NT_GameSetting& s : NT_Info) {
            // Status 0 keeps NT_DispInfo and NT_UpdateTournamentStatus away from the slot. The
            // trees are left as they are, since they are deleted only once the table is open.
            std::snprintf(s.Name, sizeof s.Name, "NONE");
            s.Status = 0;
        }
        return true;
    }
    // This must follow FinishTreeBuild, which may just have put new trees into the slots; they
    // belong to the old slot contents and are freed here with the rest.
    for (NT_GameSetting& s : NT_Info) DeleteSlotTrees(s);

    const time_t now = NT_Now();
    bool changed = false;
    int n = 0;
    // The order decides who gets a slot when there are more tournaments than slots: running before
    // scheduled before ended. It also lets a record change status during the walk and still be met
    // in a later pass.
    static const long kOrder[] = {TOURN_STATUS_RUNNING, TOURN_STATUS_SCHEDULED, TOURN_STATUS_ENDED};
    for (long status : kOrder) {
        for (bool found = table.Find_Status(status, FIND_LAST); found && n < NT_SLOTS;
             found = table.Find_Status(status, FIND_PREV)) {
            bool duplicate = false;
            // Only the slots filled in this rebuild are compared; those from n on still hold the
            // previous contents. A second record with the same ID is deleted from the table, so
            // the one met first stays.
            for (int i = 0; i < n; ++i) duplicate = duplicate || NT_Info[i].TournID == table.ID;
            if (duplicate) {
                table.Delete();
                continue;
            }
            if (table.Game < 0 || table.Game >= MAX_GAMES) {
                KGlob.System.FileDebug("Tournament %ld names game %ld, which the machine does not have: skipped\n",
                    static_cast<long>(table.ID), static_cast<long>(table.Game));
                continue;
            }
            if (status == TOURN_STATUS_RUNNING && now > table.End) {
                // The record takes no slot in this pass. Now stored as ended, it can be found
                // again by the last pass, if slots are left by then.
                table.Status = TOURN_STATUS_ENDED;
                table.Write_Record();
                continue;
            }
            if (status == TOURN_STATUS_SCHEDULED && now > table.Start) {
                // Written as running and given its slot straight away, because the pass for
                // running tournaments is already over and would not pick it up.
                table.Status = TOURN_STATUS_RUNNING;
                table.Write_Record();
            }
            changed = FillSlot(NT_Info[n], table) || changed;
            ++n;
        }
    }
    for (int i = n; i < NT_SLOTS; ++i) {
        // A slot that is already empty is passed over, so it does not report a change at each
        // rebuild.
        if (NT_Info[i].TournID == -1) continue;
        NT_Info[i].TournID = -1;
        NT_Info[i].Game = NT_NO_GAME;
        NT_Info[i].Status = 0;
        changed = true;
    }
    if (trees) Build_All_Ranking_Trees(NT_Info);
    // With the trees just built nothing is due; otherwise they wait for NT_StartDueRankingTrees or
    // NT_BuildDueRankingTrees.
    g_treesDue = !trees;
    return changed;
}
} // namespace

bool NT_UpdateNTSetting()
{
    return UpdateSlots(true);
}

bool NT_UpdateNTSettingTreesLater()
{
    return UpdateSlots(false);
}

// Starts the build in its thread, at most one at a time. The slots' trees are empty here, as
// RankingTreeBuild requires, because the due flag is set only by a rebuild that deleted them.
void NT_StartDueRankingTrees()
{
    if (!g_treesDue || g_treeBuild) return;
    g_treesDue = false;
    g_treeBuild = new RankingTreeBuild(NT_Info);
}

// Meant for repeated calls: it collects the trees only once the thread is done, so it does not
// wait for it.
void NT_TakeReadyRankingTrees()
{
    if (g_treeBuild && g_treeBuild->Done()) NT_BuildDueRankingTrees();
}

// Returns with the trees in the slots, whichever way they were pending. A running thread is waited
// for, and since starting it cleared the due flag, no second build follows; trees merely due are
// built here on the spot.
void NT_BuildDueRankingTrees()
{
    FinishTreeBuild();
    if (!g_treesDue) return;
    g_treesDue = false;
    Build_All_Ranking_Trees(NT_Info);
}

bool NT_RankingTreesPending()
{
    return g_treesDue || g_treeBuild;
}

// Reads the stored record by ID, changes its status alone and writes it back, so the other columns
// keep what the table holds. False means a bad slot, a table that would not open, an unknown ID or
// a failed write.
bool Save_Tournament_Status(unsigned char slot)
{
    if (!ValidSlot(slot)) return false;
    CDBTournament table;
    if (!table.Open() || !table.Find_ID(NT_Info[slot].TournID, FIND_FIRST)) return false;
    table.Status = NT_Info[slot].Status;
    return table.Write_Record();
}

void NT_UpdateTournamentStatus(unsigned char slot)
{
    if (!ValidSlot(slot) || NT_Info[slot].Status == 0) return;
    NT_GameSetting& s = NT_Info[slot];
    const time_t now = NT_Now();
    // Two separate tests rather than a choice, so a tournament missed entirely catches up in one
    // call: with Start 100, End 200 and the clock at 250, a scheduled slot becomes running and
    // then ended, each step saved.
    if (s.Status == TOURN_STATUS_SCHEDULED && s.Start <= now) {
        s.Status = TOURN_STATUS_RUNNING;
        Save_Tournament_Status(slot);
    }
    if (s.Status == TOURN_STATUS_RUNNING && s.End <= now) {
        s.Status = TOURN_STATUS_ENDED;
        Save_Tournament_Status(slot);
    }
}

// Not a plain query: CheckRunning may move the slot's status on and write it to the table.
bool NT_IsNTRunningGame(unsigned char game)
{
    const time_t now = NT_Now();
    for (unsigned char i = 0; i < NT_SLOTS; ++i)
        if (NT_Info[i].Game == game && MeetsRunningTest(NT_Info[i], now)) return CheckRunning(i);
    return false;
}

bool NT_IsNTRunningChannel(unsigned char slot)
{
    if (!ValidSlot(slot) || !MeetsRunningTest(NT_Info[slot], NT_Now())) return false;
    return CheckRunning(slot);
}

// Two passes, so a running tournament wins over an ended or scheduled one in a lower slot: if slot
// 0 has ended and slot 2 runs the same game, the answer is 2. It goes by the stored status and
// does not look at the clock.
unsigned char NT_GameChannel(unsigned char game)
{
    for (unsigned char i = 0; i < NT_SLOTS; ++i)
        if (NT_Info[i].Game == game && NT_Info[i].Status == TOURN_STATUS_RUNNING) return i;
    for (unsigned char i = 0; i < NT_SLOTS; ++i)
        if (NT_Info[i].Game == game
            && (NT_Info[i].Status == TOURN_STATUS_ENDED || NT_Info[i].Status == TOURN_STATUS_SCHEDULED))
            return i;
    return NT_NO_CHANNEL;
}

unsigned char NT_TotalCurRunningGame()
{
    unsigned char n = 0;
    // The range test relies on scheduled, running and ended being neighbouring values, so
    // scheduled and ended tournaments are counted as well.
    for (const NT_GameSetting& s : NT_Info)
        if (s.Game != NT_NO_GAME && s.Status >= TOURN_STATUS_SCHEDULED && s.Status <= TOURN_STATUS_ENDED) ++n;
    return n;
}

// A price from 1 to 255 is charged as it stands; zero or a negative one falls back to the game's
// own price. A slot out of range costs 0.
unsigned char NT_GetGameCost(unsigned char slot)
{
    if (!ValidSlot(slot)) return 0;
    const NT_GameSetting& s = NT_Info[slot];
    if (s.Credits > 255) {
        // The charging path takes one byte: 300 credits must not cost 44.
        KGlob.System.FileDebug("Tournament %ld asks %ld credits a play: charged 255\n", static_cast<long>(s.TournID),
            static_cast<long>(s.Credits));
        return 255;
    }
    if (s.Credits < 0)
        KGlob.System.FileDebug("Tournament %ld asks %ld credits a play: the game's price is charged\n",
            static_cast<long>(s.TournID), static_cast<long>(s.Credits));
    if (s.Credits > 0) return static_cast<unsigned char>(s.Credits);
    return GetGameCost(s.Game);
}

void NT_IncrementPlays(unsigned char slot)
{
    if (!ValidSlot(slot)) return;
    // The play is booked on the player's score record that the tree names.
    NT_BuildDueRankingTrees();
    NT_GameSetting& s = NT_Info[slot];
    // Taken once, so the slot, the meter, the tournament table and the lifetime counters all book
    // the same amount.
    const unsigned char cost = NT_GetGameCost(slot);
    s.TimesPlayed += 1;
    s.TotalCredits += cost;
    NT_CurRecord.plays[slot] += 1;
    if (KGlob.IOBoard && KGlob.IOBoard->FoundUSB()) Ralvo_meter_on_cnt += cost;

    {
        // Each table lives in its own block and is gone before the next one opens. The steps do
        // not depend on each other: if this one fails, the player's score record and the counters
        // are still booked.
        CDBTournament table;
        if (table.Open() && table.Find_ID(s.TournID, FIND_FIRST)) {
            table.TotPlays += 1;
            table.TotCredits += cost;
            if (!table.Write_Record())
                KGlob.System.FileDebug("ERROR - Could not book the play in the tournament table!\n");
        }
    }
    {
        CDBPlayerScores scores;
        const long record = Find_Scores_Record_In_Player_Tree(s.PlayerTree, NT_CurRecord.id);
        // A player without a usable record number in the tree gets no score entry for the play;
        // the other bookings stand.
        if (record > 0 && scores.Open() && scores.Read_Record(static_cast<unsigned long>(record))) {
            scores.NewPlays += 1;
            scores.NumPlays += 1;
            scores.Dirty = 1;
            if (!scores.Write_Record())
                KGlob.System.FileDebug("ERROR - Could not book the play in the Scores database!\n");
        }
    }
    {
        NT_SysSetup setup;
        setup.IncLifeTimePlayed(1);
        setup.IncLifeTimeCredits(cost);
        setup.IncCurrentPlayed(1);
        setup.IncCurrentCredits(cost);
        setup.IncMonthlyCredits(cost);
    }
    KGlob.TournamentPlays = s.TimesPlayed;
}

const char* NT_GetTName(unsigned char slot)
{
    return ValidSlot(slot) ? NT_Info[slot].Name : "";
}
uint32_t NT_GetTimesPlayed(unsigned char slot)
{
    return ValidSlot(slot) ? NT_Info[slot].TimesPlayed : 0;
}
uint32_t NT_GetPlays(unsigned char slot)
{
    return ValidSlot(slot) ? NT_Info[slot].TotalCredits : 0;
}

// Writes nothing when the buffer is null or has no size; otherwise the text is cut to fit and
// terminated.
void NT_GetTimeStrN(char* text, size_t size, long when)
{
    if (!text || size == 0) return;
    static const char* const kMonths[12]
        = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Rounds to the nearest five minutes: 1000 becomes 900, while 1050 becomes 1200, as the
    // halfway point goes up.
    const time_t rounded = static_cast<time_t>(((when + 150) / 300) * 300);
    struct tm t;
    localtime_r(&rounded, &t);
    const unsigned long lang = NVRAMData.CurrentLanguage;
    const char* month = NT_Phrase(kMonths[t.tm_mon]);
    if (lang == 1) {
        // Hours 0 and 12 both show as 12, and 13 shows as 1. The same moment reads "Mar 5, 1:05pm"
        // here and "5 Mar, 13:05" in the other languages.
        const int hour = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
        std::snprintf(text, size, "%.15s %d, %d:%02d%cm", month, t.tm_mday, hour, t.tm_min, t.tm_hour < 12 ? 'a' : 'p');
    } else {
        std::snprintf(text, size, "%d %.15s, %d:%02d", t.tm_mday, month, t.tm_hour, t.tm_min);
    }
}

// The buffer must hold NT_TIME_STR_SIZE bytes, since its real size cannot be checked here.
void NT_GetTimeStr(char* text, long when)
{
    NT_GetTimeStrN(text, NT_TIME_STR_SIZE, when);
}

namespace {

BmpFont* SlotFont()
{
    return KGraphics::Fonts[6];
} // "18x18w"

void DrawText(BmpFont* font, const char* text, int x, int y, int w)
{
    font->DisplayWithSmackedFont(text, x, y, static_cast<unsigned short>(w),
        static_cast<unsigned short>(font->Height()), 0, NVRAMData.CurrentLanguage, 0, 1);
}

// One line of a slot's times: "STARTS:" or "STARTED:" (a scheduled slot
// then runs), or "ENDS:" or "ENDED:" (a running slot then ends), and the
// time right-aligned after it.
void TimeLine(BmpFont* font, unsigned char slot, bool endLine, int x, int y)
{
    NT_GameSetting& s = NT_Info[slot];
    const time_t when = endLine ? s.End : s.Start;
    const bool passed = NT_Now() >= when;
    const uint8_t from = endLine ? TOURN_STATUS_RUNNING : TOURN_STATUS_SCHEDULED;
    // The status moves only from the one this line stands for, so redrawing does not write the
    // table again. Adding one works because scheduled, running and ended follow each other.
    if (passed && s.Status == from) {
        s.Status = static_cast<uint8_t>(from + 1);
        Save_Tournament_Status(slot);
    }
    static const char* const kLabels[2][2] = {{"STARTS", "STARTED"}, {"ENDS", "ENDED"}};
    char text[NT_TIME_STR_SIZE];
    // The two flags index the labels as 0 or 1: an end line whose time has passed gives "ENDED".
    std::snprintf(text, sizeof text, "%s:", NT_Phrase(kLabels[endLine][passed]));
    font->SetColorEffect(-255, 0, 0, 0);
    font->SetJustify(0, 0);
    DrawText(font, text, x - 9, y, 80);
    font->SetColorEffect(0, 0, 0, 0);
    font->SetJustify(1, 0);
    NT_GetTimeStr(text, static_cast<long>(when));
    // The label's box starts at x - 9 and is 80 wide, the time's starts at x - 29 and is 100 wide,
    // so both end at x + 71.
    DrawText(font, text, x + 71 - 100, y, 100);
}

} // namespace

void NT_DispInfo(unsigned char slot, unsigned short x, unsigned short y)
{
    if (!ValidSlot(slot)) return;
    NT_GameSetting& s = NT_Info[slot];
    BmpFont* font = SlotFont();
    if (!font || s.Status < TOURN_STATUS_SCHEDULED || s.Status > TOURN_STATUS_ENDED) return;
    font->SmackKernOn();
    font->SetCharSpacing(4);
    font->SetColorEffect(0, 0, -255, 0);
    font->SetJustify(2, 0);
    DrawText(font, s.Name, x - 9, y + 72, 180);
    // The start line goes first, because it may set the slot running, which the end line needs
    // before it can end it. A slot past both times thus reaches ended in one drawing.
    TimeLine(font, slot, false, x, y + 92);
    TimeLine(font, slot, true, x, y + 108);
    // The font is shared, so the justification is put back for the next user.
    font->SetJustify(0, 0);
}

void NT_InitGlobBmps()
{
    // Frees what an earlier call made, so calling this again does not leak the bitmaps.
    NT_FreeGlobBmps();
    g_tournBmps[0] = new Bitmap(0, 0, 0, &KGlob.Video, 16);
    g_tournBmps[0]->LoadPCX("N_TOURN/NTEMAILB", -1, 8, 0);
    g_tournBmps[1] = new Bitmap(88, 15, 0, &KGlob.Video, 16);
}

// The pointers are cleared as well, so a second call, or one before any bitmap was made, does
// nothing.
void NT_FreeGlobBmps()
{
    for (Bitmap*& b : g_tournBmps) {
        delete b;
        b = nullptr;
    }
}

bool DBFExist(unsigned long tournament)
{
    char name[32];
    CDBPlayerScores::TournamentTableName(static_cast<long>(tournament), name, sizeof name);
    struct stat st;
    // Folder and name are joined with no separator added, so one of them must bring it. Any
    // failure of stat, not just a missing file, counts as absent.
    return stat((std::string(CDBase::DatabaseFolder()) + name).c_str(), &st) == 0;
}

bool NT_SpecificTournName(long status, CDBTournament* table)
{
    if (!table) return false;
    for (bool found = table->Find_Status(status, FIND_LAST); found; found = table->Find_Status(status, FIND_PREV))
        if (status == TOURN_STATUS_CLOSED) DBFExist(static_cast<unsigned long>(table->ID));
    return false;
}

bool NT_GetTournNames()
{
    CDBTournament table;
    if (!table.Open()) return false;
    for (long status : {TOURN_STATUS_RUNNING, TOURN_STATUS_SCHEDULED, TOURN_STATUS_ENDED, TOURN_STATUS_CLOSED})
        NT_SpecificTournName(status, &table);
    return true;
}

namespace {

// Opens the table only for the look; the object closes it when it goes.
template <class Table> bool TableHoldsRecords()
{
    Table table;
    return table.Open() && table.RecordCount() > 0;
}

} // namespace

// With the option off the answer is always 0. A mask with none of the bits 2, 4 and 8 asks only
// about the option; otherwise one non-empty table among those asked for is enough. Mask 6 gives 1
// when either the tournament or the score table holds records.
unsigned char NTournSupported(unsigned char mask)
{
    if (NVRAMData.Options[OptTournament] == 0) return 0;
    if ((mask & (2 | 4 | 8)) == 0) return 1;
    if ((mask & 2) && TableHoldsRecords<CDBTournament>()) return 1;
    if ((mask & 4) && TableHoldsRecords<CDBPlayerScores>()) return 1;
    if ((mask & 8) && TableHoldsRecords<CDBPlayer>()) return 1;
    return 0;
}

bool NT_WinnersIDLEScr(unsigned char, unsigned char, unsigned char)
{
    return false;
}
