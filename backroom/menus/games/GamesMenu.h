// The games category (root sub-menu 102, frame cats/games/games.layout on
// layer 2000): its first screen, the game menu that edits which games each
// player-menu category offers and at what price, and the game options.
//
// Every change goes straight into NVRAMData; the plug-in saves the image when
// it closes. The game menu keeps a copy of the category lists and the game
// records from its start and, when they differ at its end, asks whether to
// keep the changes; "no" puts the copy back.
#pragma once
#include <cstdint>

#include "MenuSystem.h"
#include "NVRAMImage.h"
#include "kglob.h"

enum : int {
    GAMES_GAMEMENU = EntryScreen(1),
    GAMES_OPTIONS = EntryScreen(2),
    // The game menu's category editor, after its chooser (MENU_MAIN).
    GAMEMENU_CATEGORY = MENU_MAIN + 1,
};

// Layout folder of the games category's screens.
extern const char* const GAMES_DIR;

// Loads a games layout into a layer; says so on standard error when it cannot.
bool LoadGamesLayout(Layout& screen, int layer, const char* file);

class GamesMenu : public MenuSystem {
public:
    GamesMenu(KorbaGlobals* globals, MenuSystem* parent);
    ~GamesMenu() override;
    int Run() override;

protected:
    void Open() override;
    MenuSystem* StartupSubMenu(int id) override;
};

// The first screen: to the game menu or to the game options.
class GSM_Main : public MenuSystem {
public:
    GSM_Main(KorbaGlobals* globals, MenuSystem* parent);
    ~GSM_Main() override;

protected:
    void Open() override;
};

// The game menu: the category chooser and the category editor beneath it,
// with the "Save Changes?" question over everything they changed.
class GSM_GameMenu : public MenuSystem {
public:
    GSM_GameMenu(KorbaGlobals* globals, MenuSystem* parent);
    ~GSM_GameMenu() override;
    int Run() override;

    void SaveGameData();
    // Asks whether to keep the changes when the lists or records differ from
    // the saved copy; only "no" puts the copy back.
    void RestoreGameData();

protected:
    void Open() override;
    MenuSystem* StartupSubMenu(int id) override;

private:
    uint8_t mSavedCategories[NVRAM_CATEGORIES][NVRAM_CATEGORY_SLOTS] = {};
    GMenu mSavedGames[MAX_GAMES] = {};
    int mCategory = 0;
};

// The category chooser with the whole-menu buttons and the coin presets.
class GSM_GM_Main : public MenuSystem {
public:
    GSM_GM_Main(KorbaGlobals* globals, MenuSystem* parent);
    ~GSM_GM_Main() override;
    int GetSelectedCategory() const { return mCategory; }

protected:
    void Open() override;

private:
    void EnableCategoryButtons();

    int mCategory = -1;
};

// Every game of a category source (KorbaGlobals::CategoryDefaults or
// CategoryEligible) placed in the image's lists with its default price.
void SetAllCategoryGames(const uint8_t (&source)[NUM_CATEGORIES][CATEGORY_SLOTS]);
void EnableAllGames();
void DefaultAllGames();
// The coin presets: all six channels overwritten.
void Set3GamesForADollar();
void Set4GamesForADollar();
