// High-score pass after a game, the tables' expiry and the foul-name test.
//
// After every game HiScore compares PlrScore with the game's table of ten
// (seven category tables for the two quiz games), lets the players who made
// a table type their names (NameEntry.h), saves the settings image and
// returns the free replay won. The pass owns the working block HiScrG for
// its length only; nothing outside the pass may keep a pointer into it.
//
// Scores are compared unsigned everywhere, as the tables store them. Tables
// read from the settings image are never trusted: names are cut to 12
// characters and terminated when loaded, and nothing outside the tables of
// the current game is written.
#pragma once
#include <cstdint>

#include "FoulNames.h"

class Bitmap;
struct HScores;

// One working entry of the pass (packed: it mirrors the machine's own record).
#pragma pack(push, 1)
struct hiscore {
    char name[13]; // up to 12 characters and the terminator
    uint32_t score;
    int32_t date;     // calendar seconds, 32-bit as in the tables
    uint8_t language; // language index of the name
    uint8_t player;   // 0 = loaded from the table; 1..4 = new, to be named
};

constexpr int HISCORE_TABLES_MAX = 7;
constexpr int HISCORE_TABLE_ROWS = 10;
constexpr int HISCORE_NAME_MAX = 12;

// The working block of one pass (lives in memory only).
struct HiScoreWork {
    hiscore Entries[HISCORE_TABLES_MAX][HISCORE_TABLE_ROWS];
    uint8_t Game;
    uint8_t Quiz3;        // the game counts as quiz game 3
    uint8_t Quiz33;       // the game counts as quiz game 33
    uint8_t AnyNew;       // some player made a table
    uint8_t Tables;       // 1, or 7 for a quiz game
    Bitmap* BallBacks[5]; // backgrounds of the five timer balls
    uint8_t Prompt;       // nothing typed yet for the entry being named
    uint8_t Balls;        // timer balls on screen
};
#pragma pack(pop)
static_assert(sizeof(hiscore) == 23, "working high-score entry is 23 bytes");
static_assert(sizeof(HiScoreWork) == 23 * 70 + 5 + 5 * sizeof(Bitmap*) + 2, "working block layout");

// The working block; null outside a pass.
extern HiScoreWork* HiScrG;

// PlrCat, PlayGame and ActiveGame are the core library's (kglob.h).
#include "kglob.h"

// The whole pass after a game; the result is the free replay won (0, 1, 2).
unsigned char HiScore(unsigned char unused);
// Allocates the working block, frees the touch zones and builds the tables.
void HiScoreInit();
void HiScr_InitVars();
void CreateHiScoreStruct(unsigned char unused);
// direction 1: table -> working block; 2: working block -> table.
void LoadHiScoreStruc(unsigned char table, unsigned char direction);
// Stores every working table back and saves the settings image.
void SaveNames();
// Removes entries older than the operator's weeks; bit 2 = anything removed,
// bit 0 / bit 1 = the entry first at position 0 / 1 was removed.
unsigned long CheckScoreDates(HScores* table, long now);
// Clears the expired entries of a game's tables; returns the removal bits.
unsigned long CheckHiScoreDates(unsigned char game);
// The free replay decision; sets and returns BonusPlay.
unsigned char REPLAY_CheckForReplay(int first, int second, int, int, unsigned char);
// True when text holds a character other than a blank.
bool IsRealName(char* text);
// No name is ever required.
bool TournSupported(unsigned char);
bool MTMustHasName(unsigned char);

// The settings-image table t of the pass (or null outside the game's tables).
HScores* HiScoreTable(unsigned char table);
