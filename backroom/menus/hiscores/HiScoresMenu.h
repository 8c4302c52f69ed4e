// The high-score category (root sub-menu 104, frame cats/hiscores/
// hiscores.layout on layer 2000): its first screen, the score editor (a
// paged list of the active games and one game's table of ten entries) and
// the options for automatic clearing and for score lists without names.
// Every change is made straight in the settings image; the plug-in saves it
// when it closes.
#pragma once
#include "MenuSystem.h"
#include "OptionPage.h"

struct HScores;

enum : int {
    HISCORES_EDIT = EntryScreen(1),
    HISCORES_OPTIONS = EntryScreen(2),
};

// The score editor's two screens inside it.
enum : int {
    EDITSCORES_LIST = 100,
    EDITSCORES_GAME = 101,
};

// Game numbers the screens know, and the name a cleared entry carries.
constexpr int HISCORE_LAST_GAME = 101;
constexpr int HISCORE_GAME_BUTTONS = 23;
constexpr const char* HISCORE_CLEARED_NAME = "QUORVATIX";

extern const char* const HISCORES_DIR;

// Clears a ten-entry table (zero bytes, each name HISCORE_CLEARED_NAME).
// 0 for a null table, else -1.
int ClearGameHighScores(HScores* table);

class HiScoresMenu : public MenuSystem {
public:
    HiScoresMenu(KorbaGlobals* globals, MenuSystem* parent);
    ~HiScoresMenu() override;
    int Run() override;

protected:
    void Open() override;
    MenuSystem* StartupSubMenu(int id) override;
};

class HSM_Main : public MenuSystem {
public:
    HSM_Main(KorbaGlobals* globals, MenuSystem* parent);
    ~HSM_Main() override;

protected:
    void Open() override;
};

// The score editor: the game list and one game's table take turns; leaving a
// table returns to the page of the list it was chosen from.
class HSM_EditScores : public MenuSystem {
public:
    HSM_EditScores(KorbaGlobals* globals, MenuSystem* parent);
    ~HSM_EditScores() override;
    int Run() override;

protected:
    void Open() override;
    MenuSystem* StartupSubMenu(int id) override;
};

class HSM_ES_Main : public MenuSystem {
public:
    HSM_ES_Main(KorbaGlobals* globals, MenuSystem* parent);
    ~HSM_ES_Main() override;

    // restore 0: the first page; else the page shown last.
    void Initialize(int restore);
    int GetSelectedGame() const { return mSelectedGame; }
    // The game shown on button i (0 for an empty one).
    int ButtonGame(int i) const { return i >= 0 && i < HISCORE_GAME_BUTTONS ? mButtonGames[i] : 0; }
    void UpdateGameButtons(int reset, int restore);
    int ClearHighScores();
    int ClearGameHighScores(HScores* table) { return ::ClearGameHighScores(table); }

    // Where the list goes on from; both live for the plug-in's run.
    static int ag_index;
    static int save_ag_index;

protected:
    void Open() override;

private:
    int mSelectedGame = -1;
    int mButtonGames[HISCORE_GAME_BUTTONS] = {};
};

class HSM_ES_Game : public MenuSystem {
public:
    HSM_ES_Game(KorbaGlobals* globals, MenuSystem* parent);
    ~HSM_ES_Game() override;
    int ProcessCommand(int layer, int ctrlId, int command) override;

    void Initialize(int game);
    int GetCategory() const { return mCategory; }
    // The table the screen shows and edits; null for none.
    HScores* GetHighScorePtr() const;
    void NextGameCategory();
    void PrevGameCategory();
    void ClearCurrent();
    void ClearOne();
    int ClearGameHighScores(HScores* table) { return ::ClearGameHighScores(table); }

protected:
    void Open() override;

private:
    void UpdateSingleScore(int row);
    void UpdateAllScores();
    void UpdateGameCategory();
    void LoadGameLogo();
    void UnSelectGame();
    bool HasCategories() const { return mGame == 3 || mGame == 33; }
    bool ValidGame() const { return mGame >= 0 && mGame <= HISCORE_LAST_GAME; }

    int mGame = -1;
    int mCategory = 0;
};

class HSM_Options : public OptionPage {
public:
    HSM_Options(KorbaGlobals* globals, MenuSystem* parent);
    void UpdateOptions(int mask) override;

    static const char* const OptionHelp[2];

protected:
    void Open() override;
};
