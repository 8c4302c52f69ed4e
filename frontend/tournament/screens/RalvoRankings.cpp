// The ranking window (ten lines of one group's ranking, scrolled a line at
// a time, with the separator before the local players after the top hundred)
// and the rankings list of every running, ended and closed tournament.
#include <cstdio>
#include <cstring>

#include "CDBPlayerScores.h"
#include "CDBTournament.h"
#include "MenuButton.h"
#include "MenuDefs.h"
#include "NTPlayerRecord.h"
#include "NTSysSetup.h"
#include "NVRAMImage.h"
#include "RalvoButtons.h"
#include "RalvoMenuScreen.h"
#include "RalvoScreenParts.h"
#include "TextBitmaps.h"
#include "audiokit.h"
#include "kglob.h"

using namespace ralvo;

// The two arrays run in parallel, one entry per row: a row's sprite and the rank it shows. A
// separator row holds kSeparator, and the rows a rebuild leaves empty hold the rank after the last
// one drawn. Scrolling shifts both arrays together and reads the ranks to find the new edges.
Sprite* RankLineSprites[10] = {};
int32_t RankLineRanks[10] = {};
// Ranks at the top and bottom edge of the window, counted from 1. Scrolling moves one of them a
// step before asking for the next record, then sets both again from the rows, passing over a
// separator. While a rebuild fills the rows, the end serves as the next rank to ask for.
int32_t NT_CurRankingStart = 1;
int32_t NT_CurRankingEnd = 1;
char NT_CurLocation[51] = {};

namespace {

constexpr int kLines = 10;
// Ranks on the lines start at 1, so -1 cannot be mistaken for one when an edge row is tested.
constexpr int kSeparator = -1;

// Keeps a copy of this machine's location, cut to 50 characters, against which NT_CreateRankLine
// compares each record to colour the local players' lines.
void RefreshLocation()
{
    NT_SysSetup setup;
    std::snprintf(NT_CurLocation, sizeof NT_CurLocation, "%s", setup.GetLocationInfo(0));
}

// The lines stand inside the level's frame (at y 190, its rim 8 rows
// deep, its inside 202 rows): from y 195 a line fitted smaller than its
// size put its letters' tops on the rim.
constexpr int kFirstLineY = 190 + 8 + 1, kLineStep = 20;

// Row i goes to y 199 + 20 * i, so the tenth starts at 379 and ends at 399, one row short of the
// frame's inner end at 400. Scrolling only moves pointers between rows, so this has to run after
// each shift. Rows without a sprite are skipped.
void PlaceLines()
{
    for (int i = 0; i < kLines; ++i)
        if (RankLineSprites[i])
            RankLineSprites[i]->SetCord(20, static_cast<float>(kFirstLineY + kLineStep * i), 8010, 0);
}

// False for a missing event, a level out of range or an empty group name, so callers may ask about
// RankingLevel + 1 without checking the range first.
bool HasGroup(const NT_GameSetting* e, int level)
{
    return e && level >= 0 && level < NT_GROUPS && e->Groups[level][0];
}

// The pointer is cleared along with the object because GamePopUp opens the score table anew only
// when it finds it null.
void CloseScores()
{
    if (!g_pCDBScores) return;
    delete g_pCDBScores;
    g_pCDBScores = nullptr;
}

} // namespace

// --- Ranking window ------------------------------------------------------------------

void RalvoMenuScreen::EventRankingPopUp(bool fromGame)
{
    RankingFromGame = fromGame ? 1 : 0;
    // Mode 8 rebuilds RankInfo and RankPlay, so the groups are placed after this call; placed
    // before it, the old ones would be moved. The marker's x steps by 175 a level: 10, 185, 360.
    ChangeRankingLevel(RankingLevel, 175 * RankingLevel + 10, 10, 8);
    if (RankWin) RankWin->SetCord(1, 120, 4000, 0);
    if (RankInfo) RankInfo->SetCord(1, 120, 4050, 0);
    if (RankPlay) RankPlay->SetCord(1, 120, 4050, 0);
    ReportStands(RankWin, "tournmenu.ranking");
}

void RalvoMenuScreen::EventRankingPopDown()
{
    // Mode 2 removes the ten lines and closes the score table; the direction is not used.
    BuildSubRankingData(2, 0);
    if (RankingFromGame)
        ChangeRankingLevel(RankingLevel, 460, 53 * RankingLevel + 80, 0);
    else
        Park(LevelMarker);
    if (Scroller) Scroller->Disable(0, false);
    Park(RankWin);
    Park(RankInfo);
    Park(RankPlay);
    // What the window covered stands again.
    if (RankingFromGame)
        ReportStands(GameInfo, "tournmenu.game");
    else if (PopUpState == 1)
        ReportStands(RankListPage, "tournmenu.rankings");
}

void RalvoMenuScreen::BuildRankingData()
{
    const time_t now = NT_Now();
    NT_GameSetting* e = CurrentSlot;
    Style(24, TextDesc::ALIGN_RIGHT, Colour::white);
    // The old group is only flagged for deletion and the pointer moves on to a new one, so nothing
    // here may use the old group afterwards.
    if (RankInfo) RankInfo->Flags |= SF_DELETE;
    RankInfo = new ButtonGroup(1, 120, 10000, 640, 360, 4, 15, 0, 0);
    char markup[512];
    std::snprintf(
        markup, sizeof markup, "<span foreground=\"#edff00\">%s</span>", EscapeMarkup(GetLastUpdate()).c_str());
    RankInfo->AddElementAt(Text(markup, 170, 13), 257, 294, 101);
    std::snprintf(
        markup, sizeof markup, "<span foreground=\"#edff00\">%s</span>", EscapeMarkup(e ? e->Name : "").c_str());
    RankInfo->AddElementAt(Text(markup, 170, 13), 257, 312, 101);
    // The date on which the scores are revealed is shown only from the event's start until that
    // moment, and only in status 2. "%D" gives eight characters, such as 01/31/24, which fit the
    // buffer.
    if (e && e->Start <= now && now < e->ShowTime && e->Status == 2) {
        char date[12];
        const time_t show = e->ShowTime;
        struct tm tm;
        localtime_r(&show, &tm);
        std::strftime(date, sizeof date, "%D", &tm);
        std::snprintf(markup, sizeof markup, "<span foreground=\"#edff00\">%s</span>", date);
        RankInfo->AddElementAt(Text(markup, 170, 13), 257, 332, 101);
        Style(24, TextDesc::ALIGN_LEFT, Colour::white);
        RankInfo->AddElementAt(Text("Hidden Scores Revealed:", 151, 15), 22, 332, 101);
    }

    SIndex* tree = e && RankingLevel < NT_GROUPS ? e->RankTrees[RankingLevel] : nullptr;
    long first = 1;
    // From the game pop-up the window opens around the player's own rank; from the rankings list
    // it opens at the top.
    if (PopUpState == 4 && tourn_channel < NT_SLOTS && RankingLevel < NT_GROUPS)
        first = NT_CurRecord.ranks[tourn_channel][RankingLevel];
    if (first < 1) first = 1;
    NT_CurRankingMax = static_cast<int32_t>(Find_Max_Rank(tree, 1));
    // The player's rank may lie beyond what the tree reports; the maximum is raised to it so that
    // scrolling can reach that far.
    if (NT_CurRankingMax < first) NT_CurRankingMax = static_cast<int32_t>(first);
    // Five ranks are left above the player: rank 37 of 200 starts the window at 32, which puts the
    // player on the sixth line if no rank is missing. A rank below 6, or a ranking that fits the
    // ten lines, starts at 1.
    if (first < 6 || NT_CurRankingMax < 11)
        first = 1;
    else
        first -= 5;
    // Both edges start at the same rank because the rebuild reads on from NT_CurRankingEnd and
    // leaves NT_CurRankingStart alone.
    NT_CurRankingStart = NT_CurRankingEnd = static_cast<int32_t>(first);
    if (Scroller) {
        if (NT_CurRankingMax >= 11)
            Scroller->Enable(0);
        else
            Scroller->Disable(0, false);
    }
    RefreshLocation();
    BuildSubRankingData(0, 1);

    if (RankPlay) RankPlay->Flags |= SF_DELETE;
    RankPlay = new ButtonGroup(1, 120, 8200, 320, 200, 10, 10, 0, 0);
    if (tourn_channel < NT_SLOTS && NT_IsNTRunningChannel(tourn_channel) && PopUpState == 4)
        RankPlay->AddElementAt(new RalvoPlayButton(CurrentSlot, PlayBmp, nullptr, nullptr), 495, 293, 101);
    RankPlay->SetCord(1, 120, 8000, 0);
}

// Mode 0 fills the window from NT_CurRankingEnd on, mode 2 empties it, and any other mode scrolls
// one line, up for a negative direction and down otherwise. Every way out closes the score table.
void RalvoMenuScreen::BuildSubRankingData(int mode, int direction)
{
    NT_GameSetting* e = CurrentSlot;
    SIndex* tree = e && RankingLevel < NT_GROUPS ? e->RankTrees[RankingLevel] : nullptr;
    if (mode == 2) {
        for (Sprite*& s : RankLineSprites) Doom(s);
        CloseScores();
        return;
    }
    if (mode == 0) {
        RefreshLocation();
        for (Sprite*& s : RankLineSprites) Doom(s);
        if (!e || e->Status == 1) {
            CloseScores();
            return;
        }
        int i = 0;
        for (; i < kLines; ++i) {
            GetRankingRecord(RankingLevel, NT_CurRankingEnd, tree, 1, &NT_CurRankRec);
            // A record without points ends the list, except over the game pop-up, where it still
            // gets its line.
            if (NT_RecordEmpty(&NT_CurRankRec) || (NT_CurRankRec.total == 0 && PopUpState != 4)) break;
            // A damaged tree could answer a rank behind the one asked for.
            if (NT_CurRankRec.rank < NT_CurRankingEnd) break;
            // The answer may carry a later rank than the one asked for, so the next request
            // follows the rank received: asked for 12 and given 14, the loop goes on at 15.
            NT_CurRankingEnd = NT_CurRankRec.rank + 1;
            NT_CreateRankLine(&NT_CurRankRec, NT_CurRankRec.rank, &RankLineSprites[i]);
            RankLineRanks[i] = NT_CurRankRec.rank;
            // The separator takes a row of its own, hence the test for room. With rank 100 on the
            // last row it is left out here, and scrolling down can bring it in as the next line.
            if (NT_CurRankRec.rank == 100 && i < 9 && (RankingLevel == 1 || (RankingLevel == 0 && HasGroup(e, 1)))) {
                ++i;
                NT_CreateRankBreak(&RankLineSprites[i]);
                RankLineRanks[i] = kSeparator;
            }
        }
        for (; i < kLines; ++i) RankLineRanks[i] = NT_CurRankingEnd;
        // The loop leaves the end one past the last rank drawn: ranks 1 to 10 leave 11, and this
        // makes it 10.
        --NT_CurRankingEnd;
        PlaceLines();
        CloseScores();
        return;
    }

    // One line of scrolling; the record to bring in is NT_CurRankRec.
    if (direction < 0) {
        PlayPreWave("click", 0x440);
        // Taken before the shift overwrites it; the test for the separator needs to know what
        // stood on top.
        const int32_t oldFirst = RankLineRanks[0];
        Doom(RankLineSprites[9]);
        for (int i = 9; i > 0; --i) {
            RankLineSprites[i] = RankLineSprites[i - 1];
            RankLineRanks[i] = RankLineRanks[i - 1];
        }
        // This sprite now belongs to row 1. Clearing the entry keeps the two rows from sharing one
        // sprite.
        RankLineSprites[0] = nullptr;
        NT_CurRankingEnd = RankLineRanks[9] != kSeparator ? RankLineRanks[9] : RankLineRanks[8];
        // Scrolling up reads its record here, from the start that NT_RankUpOneRec has lowered; for
        // scrolling down NT_RankDnOneRec has already read it.
        GetRankingRecord(RankingLevel, NT_CurRankingStart, tree, -1, &NT_CurRankRec);
        // Going up from 101, the separator comes in before rank 100 does. The start is put back to
        // 101, so the next step asks for 100 again; the top row then holds -1, the test fails, and
        // the line itself is drawn.
        if (oldFirst >= 101 && NT_CurRankRec.rank == 100 && RankingLevel != 2 && HasGroup(e, RankingLevel + 1)) {
            NT_CreateRankBreak(&RankLineSprites[0]);
            RankLineRanks[0] = kSeparator;
            NT_CurRankingStart = 101;
        } else {
            NT_CreateRankLine(&NT_CurRankRec, NT_CurRankRec.rank, &RankLineSprites[0]);
            RankLineRanks[0] = NT_CurRankRec.rank;
            NT_CurRankingStart = NT_CurRankRec.rank;
        }
    } else {
        // An empty second row means there is at most one line, and scrolling would push it out of
        // the window.
        if (!RankLineSprites[1]) {
            CloseScores();
            return;
        }
        PlayPreWave("click", 0x440);
        const int32_t oldLast = RankLineRanks[9];
        Doom(RankLineSprites[0]);
        for (int i = 0; i < 9; ++i) {
            RankLineSprites[i] = RankLineSprites[i + 1];
            RankLineRanks[i] = RankLineRanks[i + 1];
        }
        RankLineSprites[9] = nullptr;
        NT_CurRankingStart = RankLineRanks[0] != kSeparator ? RankLineRanks[0] : RankLineRanks[1];
        // The same in the other direction: after rank 100 the separator takes the last row and the
        // record read is set aside. With that record at 101 the end becomes 100, so the next step
        // asks for 101 again and draws it.
        if (oldLast == 100 && NT_CurRankRec.rank > 100 && RankingLevel != 2 && HasGroup(e, RankingLevel + 1)) {
            NT_CreateRankBreak(&RankLineSprites[9]);
            RankLineRanks[9] = kSeparator;
            NT_CurRankingEnd = NT_CurRankRec.rank - 1;
        } else {
            NT_CreateRankLine(&NT_CurRankRec, NT_CurRankRec.rank, &RankLineSprites[9]);
            RankLineRanks[9] = NT_CurRankRec.rank;
            NT_CurRankingEnd = NT_CurRankRec.rank;
        }
    }
    PlaceLines();
    CloseScores();
}

void RalvoMenuScreen::NT_RankUpOneRec()
{
    if (NT_CurRankingStart <= 1) return;
    --NT_CurRankingStart;
    BuildSubRankingData(1, -1);
}

// The record is read before any line moves, so that reaching the end of the ranking leaves the
// window as it stands. In that case NT_CurRankRec is loaded again from the first rank shown.
void RalvoMenuScreen::NT_RankDnOneRec()
{
    if (NT_CurRankingEnd > NT_CurRankingMax) return;
    NT_GameSetting* e = CurrentSlot;
    SIndex* tree = e && RankingLevel < NT_GROUPS ? e->RankTrees[RankingLevel] : nullptr;
    ++NT_CurRankingEnd;
    GetRankingRecord(RankingLevel, NT_CurRankingEnd, tree, 1, &NT_CurRankRec);
    if (!NT_RecordEmpty(&NT_CurRankRec) || NT_CurRankRec.total != 0) {
        BuildSubRankingData(1, 1);
    } else {
        GetRankingRecord(RankingLevel, NT_CurRankingStart, tree, 0, &NT_CurRankRec);
        CloseScores();
    }
}

// Writes a new sprite to the row without freeing what was there, so callers must have removed or
// moved the old one. The sprite owns its bitmap.
void RalvoMenuScreen::NT_CreateRankLine(NT_RANKINGRECORD* rec, int rank, Sprite** out)
{
    if (!rec || !out) return;
    NT_GameSetting* e = CurrentSlot;
    char score[64];
    if (e && ScoresHidden(e->Start, e->ShowTime, NT_Now()))
        std::snprintf(score, sizeof score, "%s", NT_Phrase("<HIDDEN>"));
    else
        RankScoreText(score, sizeof score, static_cast<uint32_t>(rec->total));
    const bool locationName = !e || (RankingLevel == 1 && HasGroup(e, 2));
    char place[64];
    RankPlaceText(place, sizeof place, *rec, locationName, false);
    char line[80];
    RankLineText(line, sizeof line, *rec, rank, score, place);

    // The record's own language decides how its 8-bit text reads; the
    // machine's current language is left alone.
    const unsigned long language = RecordLanguage(rec->language, NVRAMData.CurrentLanguage);
    const char* utf8 = textSystem ? textSystem->OrvelStringToUTF8(line, language) : line;
    const std::string markup = EscapeMarkup(utf8 ? utf8 : line);

    Colour colour(208, 208, 64);
    // Later tests win: a player of this location is red, but the logged-in player's own rank is
    // white over the game pop-up even when the location matches too.
    if (strncmp(rec->location, NT_CurLocation, sizeof rec->location) == 0) colour = Colour(255, 64, 64);
    if (PopUpState == 4 && tourn_channel < NT_SLOTS && RankingLevel < NT_GROUPS
        && rank == NT_CurRecord.ranks[tourn_channel][RankingLevel])
        colour = Colour::white;
    // The line is one string with its columns set by character position, so it needs a fixed-width
    // font and must not wrap.
    Style(25, TextDesc::ALIGN_LEFT, colour, false, 0, "Luxi Mono");
    textDesc.SetWordWrap(TextDesc::WRAP_NONE);
    if (textSystem) textSystem->SetTextDescription(textDesc);
    *out = new Sprite(CreateText(markup.c_str(), 565, 20, true, true), SF_ONSCREEN | SF_OWNBMP);
}

void RalvoMenuScreen::NT_CreateRankBreak(Sprite** out)
{
    if (!out) return;
    Style(25, TextDesc::ALIGN_LEFT, Colour(255, 64, 64), false, 0, "Luxi Mono");
    const std::string markup = EscapeMarkup(NT_Phrase("---- Local Players ----"));
    *out = new Sprite(CreateText(markup.c_str(), 565, 20, true, true), SF_ONSCREEN | SF_OWNBMP);
}

// --- Rankings list ---------------------------------------------------------------------

void RalvoMenuScreen::RankingsPopUp(int delay)
{
    ClearDialogs();
    // EventRankingPopDown reads this state to tell that the rankings list is what stands under the
    // ranking window.
    PopUpState = 1;
    if (RankListWin) RankListWin->SetCord(1, 120, 1000, static_cast<unsigned long>(delay));
    DisplayRankingsScreen(true, delay);
}

void RalvoMenuScreen::DisplayRankingsScreen(bool, int delay)
{
    BuildEventData(true);
    RankingsScrollButton::Position = 0;
    DisplayRankingsSection(0, delay);
}

void RalvoMenuScreen::BuildEventData(bool)
{
    // The old list goes first, so a table that does not open leaves an empty list, not a stale
    // one. GotoRankings copies what it needs out of a record, so CurrentSlot does not point into
    // the list freed here.
    while (Events) {
        NT_EventRecord* next = Events->Next;
        delete Events;
        Events = next;
    }
    CDBTournament table;
    if (!table.Open()) {
        std::printf("RalvoMenuScreen: the tournament table does not open; the rankings list is empty\n");
        return;
    }
    // The tail points at the link to fill next, which appends without a special case for the first
    // record. The list thus holds running events, then ended, then closed, each group walked from
    // the table's last entry back.
    NT_EventRecord** tail = &Events;
    for (long status : {TOURN_STATUS_RUNNING, TOURN_STATUS_ENDED, TOURN_STATUS_CLOSED}) {
        // A damaged table must not keep the walk going for ever.
        unsigned long steps = 0;
        for (bool found = table.Find_Status(status, FIND_LAST); found && steps < 100000;
             found = table.Find_Status(status, FIND_PREV), ++steps) {
            auto* r = new NT_EventRecord{};
            std::snprintf(r->Name, sizeof r->Name, "%.29s", table.Name);
            for (int g = 0; g < NT_GROUPS; ++g) {
                std::snprintf(r->Groups[g], sizeof r->Groups[g], "%.49s", table.Group[g]);
                std::snprintf(r->Prizes[g], sizeof r->Prizes[g], "%.49s", table.Prize[g]);
            }
            r->TournID = table.ID;
            r->Game = table.Game;
            r->Start = table.Start;
            r->End = table.End;
            r->ShowTime = table.ShowDate;
            r->Status = table.Status;
            *tail = r;
            tail = &r->Next;
        }
    }
}

int RalvoMenuScreen::EventCount() const
{
    int n = 0;
    for (const NT_EventRecord* r = Events; r; r = r->Next) ++n;
    return n;
}

// The wanted start is first fitted to the list by RankingsPageStart, and the index really used is
// returned. The page is built off the screen and moved in once its rows are complete; row k stands
// 48 * k lower than the first.
int RalvoMenuScreen::DisplayRankingsSection(int start, int delay)
{
    std::printf("%d\n", start);
    const int first = RankingsPageStart(EventCount(), start);
    NT_EventRecord* r = Events;
    for (int i = 0; r && i < first; ++i) r = r->Next;

    if (RankListPage) RankListPage->Flags |= SF_DELETE;
    RankListPage = new ButtonGroup(SPRITE_HIDDEN_X, 0, 10, 149, 340, 4, 15, 0, 0);
    const time_t now = NT_Now();
    for (int k = 0; r && k < RANKINGS_PAGE; ++k, r = r->Next) {
        // The label goes by the clock, not by the status stored with the event.
        const bool ended = r->End < now;
        const char* colour = ended ? "#fa4c4c" : "#a0a0ff";
        const char* label = ended ? "Ended:" : "Ends:";
        RankListPage->AddElementAt(
            new RankingRankingButton(static_cast<unsigned char>(r->Game & 0xFF), r->TournID, 640, 40), 7, 198 + 48 * k,
            1001);
        char markup[256];
        Style(30, TextDesc::ALIGN_LEFT, Colour::white);
        std::snprintf(markup, sizeof markup, "<span foreground=\"#edff00\">%s</span>", EscapeMarkup(r->Name).c_str());
        RankListPage->AddElementAt(Text(markup, 270, 20), 50, 208 + 48 * k, 1010);
        char when[NT_TIME_STR_SIZE];
        NT_GetTimeStr(when, r->End);
        Style(30, TextDesc::ALIGN_CENTRE, Colour::white);
        std::snprintf(
            markup, sizeof markup, "<span foreground=\"%s\">%s %s</span>", colour, label, EscapeMarkup(when).c_str());
        RankListPage->AddElementAt(Text(markup, 280, 20), 334, 208 + 48 * k, 1010);
    }
    RankListPage->AddElementAt(new RankingsScrollButton(ScrollArrowBmps[0], ScrollArrowBmps[1], -1), 230, 420, 1005);
    RankListPage->AddElementAt(new RankingsScrollButton(ScrollArrowBmps[2], ScrollArrowBmps[3], 1), 330, 420, 1005);
    RankListPage->SetCord(0, 0, 3000, static_cast<unsigned long>(delay));
    ReportStands(RankListPage, "tournmenu.rankings");
    return first;
}

// Looks for the event among the loaded slots first, and only then in the list made by
// BuildEventData, from which it fills EventCopy and builds the trees. An id found in neither opens
// no window.
void RalvoMenuScreen::GotoRankings(long id)
{
    CurrentSlot = nullptr;
    const unsigned char n = NT_TotalCurRunningGame();
    for (unsigned char i = 0; i < n && i < NT_SLOTS; ++i)
        if (NT_Info[i].TournID == id) {
            CurrentSlot = &NT_Info[i];
            break;
        }
    if (!CurrentSlot) {
        for (NT_EventRecord* r = Events; r; r = r->Next) {
            if (r->TournID != id) continue;
            // The trees hang on pointers inside EventCopy, so they must be freed before the
            // assignment below wipes those pointers.
            Delete_Ranking_Tree(EventCopy.RankTrees);
            Delete_Tree(EventCopy.PlayerTree);
            EventCopy = NT_GameSetting{};
            EventCopy.TournID = r->TournID;
            EventCopy.Game = static_cast<uint8_t>(r->Game & 0xFF);
            EventCopy.Start = r->Start;
            EventCopy.End = r->End;
            EventCopy.ShowTime = r->ShowTime;
            std::snprintf(EventCopy.Name, sizeof EventCopy.Name, "%s", r->Name);
            for (int g = 0; g < NT_GROUPS; ++g) {
                std::snprintf(EventCopy.Groups[g], sizeof EventCopy.Groups[g], "%s", r->Groups[g]);
                std::snprintf(EventCopy.Prizes[g], sizeof EventCopy.Prizes[g], "%s", r->Prizes[g]);
            }
            char table[32];
            // A closed event has a score table of its own, named by its id padded to six digits:
            // id 1234 reads SC001234.dbf. The others share one table, from which the id picks the
            // scores.
            if (r->Status == TOURN_STATUS_CLOSED)
                std::snprintf(table, sizeof table, "SC%06ld.dbf", static_cast<long>(r->TournID));
            else
                std::snprintf(table, sizeof table, "scores.dbf");
            Build_Ranking_Tree(r->TournID, EventCopy.RankTrees, table);
            CurrentSlot = &EventCopy;
            break;
        }
    }
    if (!CurrentSlot) return;
    while (RankingLevel > 0 && !CurrentSlot->Groups[RankingLevel][0]) --RankingLevel;
    EventRankingPopUp(false);
}

// --- Level change ------------------------------------------------------------------------

void RalvoMenuScreen::ChangeRankingLevel(unsigned char level, int x, int y, unsigned char mode)
{
    if (level >= NT_GROUPS) return;
    RankingLevel = level;
    if (mode == 8) {
        if (LevelMarker) {
            LevelMarker->SetBmp(LevelBmps[level], 0);
            // The coordinates come relative to the ranking window, which stands at (1, 120): level
            // 2, passed as (360, 10), puts the marker at (361, 130).
            LevelMarker->SetCord(static_cast<float>(x + 1), static_cast<float>(y + 120), 6050, 0);
        }
        if (RankFrame) RankFrame->SetBmp(FrameBmps[level], 0);
        BuildRankingData();
        return;
    }
    ShowGameLevel(level, x, y);
}
