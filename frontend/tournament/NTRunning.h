// The running-tournament table NT_Info: four slots (the tournament
// channels the screens select), each one tournament that is running,
// scheduled or just ended, with its ranking trees. NT_UpdateNTSetting
// rebuilds it from tourney.dbf when KGlob.TournSettingsChanged asks for it;
// the small functions below answer what a game's tournament is, whether it
// runs now and what a play costs, and move a slot's status forward (written
// back to tourney.dbf at once) as the clock passes its start and end.
//
// Promises: a slot's Game is a valid game table index or 255; tournament
// records naming a game outside the table are skipped with a debug line.
// Slot numbers past 3 are answered as empty slots, never indexed.
// Main thread only (the start's tree build runs in a thread it owns).
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>

struct SIndex;
class CDBTournament;

constexpr int NT_SLOTS = 4;
constexpr int NT_GROUPS = 3;
constexpr uint8_t NT_NO_GAME = 255;
constexpr size_t NT_TIME_STR_SIZE = 48; // what NT_GetTimeStr writes at most

struct NT_GameSetting {
    char Name[30];
    uint8_t Scope;
    uint8_t Game;    // 255: empty slot
    int32_t TournID; // -1: empty slot
    time_t Start;
    time_t End;
    time_t ShowTime;
    uint8_t Status;  // 1 scheduled, 2 running, 3 ended, 0 nothing
    int32_t Credits; // 0: the game's normal price
    uint32_t TimesPlayed;
    uint32_t TotalCredits;
    uint32_t GameOpts;
    uint32_t RandSeed;
    uint32_t SeedInc;
    char Groups[NT_GROUPS][50];
    char Prizes[NT_GROUPS][50];
    SIndex* RankTrees[NT_GROUPS];
    SIndex* PlayerTree;
};

extern NT_GameSetting NT_Info[NT_SLOTS];
// The slot of the tournament being entered or played.
extern uint8_t tourn_channel;

// The clock every tournament decision reads. Null puts back the system
// clock; tests and the seeding tool set their own.
using NT_Clock = time_t (*)();
void NT_SetClock(NT_Clock clock);
time_t NT_Now();

bool NT_UpdateNTSetting();
// Start-up's form of NT_UpdateNTSetting: the slots are filled at once, but
// their ranking trees (a pass over the whole score table, long on a large
// league) are only marked due. Once the main menu stands the front end
// starts them in a thread of their own (NT_StartDueRankingTrees,
// RankingTreeBuild in NTRanking.h), so the menu takes touches meanwhile,
// and takes them into the slots when they are ready
// (NT_TakeReadyRankingTrees, once a pass, never waiting).
// NT_BuildDueRankingTrees gives the slots their trees now: it waits for a
// build under way, or builds due trees itself. It is called before anything
// may read the slots' trees or write the score table: a screen change, a
// game start, a module run (the operator menus' calls included), the idle
// screens, a play's booking and a rebuild of the slots; until then the
// slots' trees stay empty. A later NT_UpdateNTSetting builds the trees
// itself and clears the mark.
bool NT_UpdateNTSettingTreesLater();
void NT_StartDueRankingTrees();
void NT_TakeReadyRankingTrees();
void NT_BuildDueRankingTrees();
// True while the slots' trees are due or being built.
bool NT_RankingTreesPending();
bool Save_Tournament_Status(unsigned char slot);
void NT_UpdateTournamentStatus(unsigned char slot);
bool NT_IsNTRunningGame(unsigned char game);
bool NT_IsNTRunningChannel(unsigned char slot);
// The slot of a game's running tournament (else of its ended or scheduled
// one), or NT_NO_CHANNEL.
constexpr unsigned char NT_NO_CHANNEL = 255;
unsigned char NT_GameChannel(unsigned char game);
unsigned char NT_TotalCurRunningGame();
// Credits for one play: the slot's credits, clamped to 255 (the charging
// path takes one byte), or the game's normal price when they are 0.
unsigned char NT_GetGameCost(unsigned char slot);
void NT_IncrementPlays(unsigned char slot);
const char* NT_GetTName(unsigned char slot);
uint32_t NT_GetTimesPlayed(unsigned char slot);
uint32_t NT_GetPlays(unsigned char slot);
// text must hold NT_TIME_STR_SIZE bytes; NT_GetTimeStrN takes any size.
void NT_GetTimeStr(char* text, long when);
void NT_GetTimeStrN(char* text, size_t size, long when);
void NT_DispInfo(unsigned char slot, unsigned short x, unsigned short y);
void NT_InitGlobBmps();
void NT_FreeGlobBmps();
bool DBFExist(unsigned long tournament);
bool NT_SpecificTournName(long status, CDBTournament* table);
bool NT_GetTournNames();
unsigned char NTournSupported(unsigned char mask);
bool NT_WinnersIDLEScr(unsigned char, unsigned char, unsigned char);

// A phrase in the current language through the tournament phrase table.
const char* NT_Phrase(const char* english);
// A line of the call (the status box, the restart screen, the progress
// lines) about to be shown through the tournament phrase table: the table
// follows the language current and the text check hears of a line it has
// no words for there.
void NT_CallLineShown(const char* english);
// Copies at most width characters of from (null: none) and ends the copy.
void NT_CopyCut(char* to, size_t width, const char* from);

// The front end's start-up clears the tree roots before the first rebuild.
void NT_ClearTreeRoots();
