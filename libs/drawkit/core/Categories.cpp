// Category lists and game availability.
#include <cstring>
#include <ctime>

#include "Categories.h"
#include "FactoryConfig.h"
#include "NVRAMImage.h"
#include "kglob.h"

// Holds 1 while the erotic games may be shown. CheckSexDependencies sets it from the option, and
// CheckSexTimer compares against it to report a change.
uint8_t SexCanBeOn;
uint8_t SexCanBeOnSaved;
uint8_t SexCanBeOnOrig;

namespace {

// Where the next eligible game of each category goes.
uint8_t g_EligibleFill[NUM_CATEGORIES];

void EmptyList(uint8_t* list)
{
    memset(list, EMPTY_SLOT, CATEGORY_SLOTS);
}

// An entry with inDefault 0 goes to the eligible list only, unless the game's own DefaultFlag is
// set.
struct TableEntry {
    uint8_t game;
    uint8_t inDefault;
};

// Clears the slots and the fill position together; resetting just one would leave stale games or a
// gap at the front.
void StartEligibleList(uint8_t category)
{
    EmptyList(KGlob.CategoryEligible[category]);
    g_EligibleFill[category] = 0;
}

void AddTableEntry(uint8_t category, uint8_t game, unsigned char* count, uint8_t inDefault);

// The eligible list starts once per category. Starting it again whenever no
// default entry had been added yet would throw away every eligible game
// before the last one of a category whose defaults are all switched off.
void InsertCategory(uint8_t category, const TableEntry* entries, int n)
{
    // Counts the defaults added so far, which is also the next free default slot.
    unsigned char count = 0;
    if (category < NUM_CATEGORIES) StartEligibleList(category);
    for (int i = 0; i < n; i++) AddTableEntry(category, entries[i].game, &count, entries[i].inDefault);
}

} // namespace

// Adds a single game. The caller owns the count and must begin each category with 0; it rises only
// when a default is stored.
void InsertDefault(unsigned char category, unsigned char game, unsigned char* count, unsigned char inDefault)
{
    if (category >= NUM_CATEGORIES || game >= GAME_TABLE_ROOM || !count) return;
    // One entry at a time, a count of 0 is all that marks a category's first
    // entry; the fixed table starts each category once instead.
    if (*count == 0) StartEligibleList(category);
    AddTableEntry(category, game, count, inDefault);
}

namespace {

// Appends to two lists that fill independently, so a game's slot may differ between them. Skipped
// games leave no gap, and a full list drops further games silently.
void AddTableEntry(uint8_t category, uint8_t game, unsigned char* count, uint8_t inDefault)
{
    if (category >= NUM_CATEGORIES || game >= GAME_TABLE_ROOM || !count) return;
    const GameData& g = KGlob.Games[game];
    // A game needs some player count, single or linked, and the linked category insists on
    // LinkPlayers. With LinkPlayers 0 and MaxPlayers 2 a game fits every category but CAT_LINKED.
    const bool eligible
        = !((category == CAT_LINKED && g.LinkPlayers == 0) || (g.LinkPlayers == 0 && g.MaxPlayers == 0));
    if (!eligible || NVRAMData.Games[game].Status == 0) return;
    if (g.DefaultFlag) inDefault = 1;
    if (g_EligibleFill[category] < CATEGORY_SLOTS) KGlob.CategoryEligible[category][g_EligibleFill[category]++] = game;
    if (inDefault && *count < CATEGORY_SLOTS) {
        KGlob.CategoryDefaults[category][*count] = game;
        (*count)++;
    }
}

} // namespace

// Reads the game data and the NVRAM status of each game, so both must be filled in first. Table
// order becomes slot order.
void Menu_InitCatDefaults()
{
    for (int c = 0; c < NUM_CATEGORIES; c++) {
        // InsertCategory restarts only the eligible list, so old defaults have to be cleared here
        // or they would linger behind a shorter new list.
        EmptyList(KGlob.CategoryDefaults[c]);
        // Categories outside the table (9, 10) would otherwise keep the
        // zeros of a fresh object, which read as game 0.
        EmptyList(KGlob.CategoryEligible[c]);
        g_EligibleFill[c] = 0;
    }

    static const TableEntry head2head[] = {{36, 1}, {34, 1}, {85, 1}, {84, 1}, {93, 1}};
    static const TableEntry cards[]
        = {{6, 1}, {10, 1}, {25, 1}, {16, 1}, {71, 1}, {0, 1}, {1, 1}, {63, 1}, {13, 1}, {88, 1}, {100, 1}, {87, 1},
            {91, 1}, {72, 1}, {56, 1}, {48, 1}, {57, 1}, {62, 0}, {19, 0}, {2, 0}, {35, 0}, {47, 0}};
    static const TableEntry strategy[] = {{29, 1}, {59, 1}, {43, 1}, {70, 1}, {51, 1}, {64, 1}, {81, 1}, {66, 1},
        {61, 1}, {92, 1}, {14, 1}, {65, 1}, {50, 1}, {32, 1}, {54, 1}, {37, 1}, {46, 0}, {8, 0}, {5, 0}};
    static const TableEntry eroticDunro[]
        = {{77, 1}, {60, 1}, {9, 1}, {79, 1}, {75, 1}, {73, 1}, {76, 1}, {80, 1}, {82, 1}, {78, 1}, {74, 0}};
    static const TableEntry eroticZolt[]
        = {{77, 1}, {60, 1}, {9, 1}, {79, 1}, {75, 1}, {73, 1}, {76, 1}, {80, 1}, {74, 1}, {78, 1}};
    static const TableEntry quiz[] = {{3, 1}, {18, 1}, {58, 1}, {55, 1}, {11, 1}, {33, 1}, {67, 1}, {86, 1}, {98, 1},
        {97, 1}, {89, 1}, {99, 1}, {41, 1}};
    static const TableEntry action[] = {{20, 1}, {30, 1}, {15, 1}, {28, 1}, {31, 1}, {38, 1}, {39, 1}, {40, 1}, {42, 1},
        {7, 1}, {98, 1}, {97, 1}, {4, 1}, {17, 1}};
    static const TableEntry content[] = {{69, 1}, {83, 1}, {52, 1}, {53, 1}};
    static const TableEntry linked[]
        = {{6, 1}, {29, 1}, {10, 1}, {25, 1}, {22, 1}, {14, 1}, {23, 1}, {15, 1}, {31, 1}, {28, 1}, {38, 1}, {39, 1},
            {30, 1}, {13, 1}, {33, 1}, {12, 1}, {16, 0}, {0, 0}, {1, 0}, {56, 0}, {57, 0}, {62, 0}, {48, 0}, {50, 0}};
    static const TableEntry newGames[] = {{88, 1}, {100, 1}, {89, 1}, {99, 1}, {98, 1}, {97, 1}, {86, 1}, {92, 1},
        {87, 1}, {91, 1}, {72, 1}, {68, 1}, {84, 1}, {85, 1}, {94, 1}, {95, 1}, {96, 1}, {93, 1}, {90, 1}};
    static const TableEntry sports[]
        = {{96, 1}, {93, 1}, {95, 1}, {94, 1}, {12, 1}, {44, 1}, {22, 1}, {49, 1}, {21, 1}, {68, 1}, {45, 1}, {23, 1}};

// The entry count comes from sizeof, so t must be a real array and not a pointer.
#define CATEGORY(c, t) InsertCategory(c, t, static_cast<int>(sizeof t / sizeof t[0]))
    CATEGORY(CAT_HEAD2HEAD, head2head);
    CATEGORY(CAT_CARDS, cards);
    CATEGORY(CAT_STRATEGY, strategy);
    if (EditionIsDunro())
        CATEGORY(CAT_EROTIC, eroticDunro);
    else
        CATEGORY(CAT_EROTIC, eroticZolt);
    CATEGORY(CAT_QUIZ, quiz);
    CATEGORY(CAT_ACTION, action);
    CATEGORY(CAT_CONTENT, content);
    CATEGORY(CAT_LINKED, linked);
    CATEGORY(CAT_NEW, newGames);
    CATEGORY(CAT_SPORTS, sports);
#undef CATEGORY
}

// Source 0 restores the defaults; any other value takes all eligible games. The whole row is
// copied, including its empty slots.
void Menu_ResetCategory(unsigned char category, unsigned char source)
{
    if (category >= NUM_CATEGORIES) return;
    const uint8_t* from = source == 0 ? KGlob.CategoryDefaults[category] : KGlob.CategoryEligible[category];
    memcpy(NVRAMData.Categories[category], from, CATEGORY_SLOTS);
}

void Menu_InitCategories()
{
    memset(NVRAMData.Categories, EMPTY_SLOT, sizeof NVRAMData.Categories);
    // Categories 9 and 10 are left out and so stay empty. The sequence itself has no effect, since
    // each category fills its own row.
    static const uint8_t order[] = {1, 0, 6, 5, 2, 3, 8, 4, 7, 11};
    for (uint8_t c : order) Menu_ResetCategory(c, 0);
}

void PlaceGamesInMenuArray()
{
    // The lists must be built first, because Menu_InitCategories copies the defaults out of them.
    Menu_InitCatDefaults();
    Menu_InitCategories();
}

void Menu_LoadGameList()
{
    for (int c = 0; c < NUM_CATEGORIES; c++) {
        EmptyList(KGlob.CategoryGames[c]);
        if (c == 9 || c == 10) continue;
        memcpy(KGlob.CategoryGames[c], NVRAMData.Categories[c], CATEGORY_SLOTS);
        for (int s = 0; s < CATEGORY_SLOTS; s++) {
            const uint8_t g = KGlob.CategoryGames[c][s];
            // With fewer than two linked units, link-only games are blanked in the working copy
            // alone. NVRAM keeps them for the next load, and the blanked slot stays as a hole.
            if (g != EMPTY_SLOT && KGlob.LinkedUnits < 2 && LinkOnlyGame(g)) KGlob.CategoryGames[c][s] = EMPTY_SLOT;
        }
    }
}

void Menu_InitCatOrder()
{
    for (int i = 0; i < MENU_CATEGORIES; i++) KGlob.CategoryOrder[i] = static_cast<uint8_t>(i);
}

// Recomputes each loaded game's status: 0 is off, 2 is on but in no category, 3 is on and listed
// in at least one.
void SetActiveFlags()
{
    const int count = LoadedGames();
    uint8_t status[GAME_TABLE_ROOM] = {};
    // The top bit is ignored, so 0x80 counts as off and 0x83 as on.
    for (int g = 0; g < count; g++) status[g] = (NVRAMData.Games[g].Status & 0x7F) ? 2 : 0;
    for (int c = 0; c < NUM_CATEGORIES; c++) {
        if (c == 9 || c == 10) continue;
        for (int s = 0; s < CATEGORY_SLOTS; s++) {
            const uint8_t g = NVRAMData.Categories[c][s];
            // A game that is off stays off even when a category still lists it.
            if (g != EMPTY_SLOT && g < count && status[g] != 0) status[g] = 3;
        }
    }
    for (int g = 0; g < count; g++) NVRAMData.Games[g].Status = status[g];
    // Done after the write-back, which would otherwise overwrite it.
    NVRAMData.Games[GAME_IN_MENU].Status = 0;
}

void ApplyPriceInfo()
{
    const int count = LoadedGames();
    // Only the low four bits are the price here: 0x25 gives 5.
    for (int g = 0; g < count; g++) KGlob.Games[g].Price = NVRAMData.Games[g].Price & 0x0F;
}

bool LinkOnlyGame(unsigned char game)
{
    if (game >= GAME_TABLE_ROOM) return false;
    return KGlob.Games[game].LinkPlayers != 0 && KGlob.Games[game].MaxPlayers == 0;
}

// Bits 1 and 2 pick current or lifetime player plays, bits 4 and 8 do the same for link plays.
// Current wins if both bits of a pair are set, and flags 5 adds both current figures.
uint32_t TotalPlays(unsigned char game, unsigned char flags)
{
    if (game >= NVRAM_GAME_SLOTS) return 0;
    const GMenu& m = NVRAMData.Games[game];
    uint32_t total = 0;
    const GameStats* stats = (flags & 1) ? &m.CurrStats : (flags & 2) ? &m.LifeStats : nullptr;
    if (stats)
        for (int k = 1; k <= 4; k++) total += static_cast<uint32_t>(k) * stats->PlayerPlays[k - 1];
    if (flags & 4)
        total += m.CurrStats.LinkPlays;
    else if (flags & 8)
        total += m.LifeStats.LinkPlays;
    return total;
}

// Without a buffer the caller gets a pointer to the stored name itself, not a copy. A buffer must
// have room for the name and its terminator.
char* ActNameStringForGame(unsigned char game, char* buffer)
{
    static char badNumber[] = "BADGNUM";
    char* name = game < KGlob.GameCount ? KGlob.Games[game].ArtName : badNumber;
    if (!buffer) return name;
    strcpy(buffer, name);
    return buffer;
}

// The start hour is inside the window and the end hour is outside, so equal hours mean it is
// closed all day.
bool AdultWindowOpen(int hour, int start, int end)
{
    if (end >= start) return start <= hour && hour < end;
    // The window runs over midnight.
    return !(end <= hour && hour < start);
}

// Returns true only when the flag flips, so a repeated call within the same window returns false.
// Unless the option is 2 it leaves the flag alone.
bool CheckSexTimer()
{
    if (NVRAMData.Options[OptEroticGames] != 2) return false;
    const time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    const uint8_t open = AdultWindowOpen(local.tm_hour, NVRAMData.EroticStartHour, NVRAMData.EroticEndHour) ? 1 : 0;
    // Must be worked out before the flag is overwritten.
    const bool changed = open != SexCanBeOn;
    SexCanBeOn = open;
    return changed;
}

// Options 0 and 1 force the flag; the timer decides for 2, and any other value leaves it
// unchanged.
void CheckSexDependencies()
{
    const uint8_t option = NVRAMData.Options[OptEroticGames];
    if (option == 0)
        SexCanBeOn = 0;
    else if (option == 1)
        SexCanBeOn = 1;
    else
        CheckSexTimer();
}
