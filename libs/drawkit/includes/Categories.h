// Categories and game availability: the fixed default category lists, the
// games eligible per category, the operator's lists in the settings image,
// the lists the menus show, each game's status and price, link-only games and
// the adult-category time window.
//
// Promises: no list is ever written past its 30 slots; game numbers read from
// the lists are checked against the game table before use.
// Callers must have loaded the game table (LoadKorbaGlobals) and the settings
// image before building lists.
#pragma once
#include <cstdint>

enum {
    CAT_ACTION = 0,
    CAT_CARDS = 1,
    CAT_QUIZ = 2,
    CAT_STRATEGY = 3,
    CAT_HEAD2HEAD = 4,
    CAT_NEW = 5,
    CAT_EROTIC = 6,
    CAT_SPORTS = 7,
    CAT_LINKED = 8,
    CAT_CONTENT = 11,
};

// The categories a player picks on the main menu, each with its picture and
// title: CAT_ACTION up to CAT_LINKED.
constexpr int CAT_STANDARD_COUNT = CAT_LINKED + 1;

// No category: a game that stands in none, or a game menu that shows none yet.
constexpr uint8_t NO_CATEGORY = 255;

// What a player button of the game menu starts: a player count (1 up to
// PLAYERS_MOST), or one of the others.
enum : int {
    PLAYERS_MOST = 4,         // the most players of one play
    PLAYERS_CHALLENGE = 254,  // a challenge over the link
    PLAYERS_TOURNAMENT = 255, // a tournament play
};

// 1 while the erotic category may be shown.
extern uint8_t SexCanBeOn;
// A module may change the availability for its run: it sets SexCanBeOnSaved
// and keeps the old value in SexCanBeOnOrig; the front end puts that value
// back after the module.
extern uint8_t SexCanBeOnSaved;
extern uint8_t SexCanBeOnOrig;

void Menu_InitCatDefaults();
void InsertDefault(unsigned char category, unsigned char game, unsigned char* count, unsigned char inDefault);
void Menu_InitCategories();
void Menu_ResetCategory(unsigned char category, unsigned char source);
void Menu_LoadGameList();
void Menu_InitCatOrder();
void PlaceGamesInMenuArray();
void SetActiveFlags();
void ApplyPriceInfo();
bool LinkOnlyGame(unsigned char game);
uint32_t TotalPlays(unsigned char game, unsigned char flags);
char* ActNameStringForGame(unsigned char game, char* buffer);
bool CheckSexTimer();
void CheckSexDependencies();
// The window rule alone: open at `hour` for start S and end E.
bool AdultWindowOpen(int hour, int start, int end);
