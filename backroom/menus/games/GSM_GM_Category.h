// The editor of one player-menu category: its 30 slots ten at a time with a
// price per slot, and the games that may be placed in it twelve at a time.
// Selecting a slot and a game places the game (with its default price); a
// game already in the category is shown red and cannot be chosen again.
//
// Every change is written straight into NVRAMData. Slot values and game
// numbers read from the image are checked before they index a table: a
// slot holding anything but a game 0..101 is shown empty.
#pragma once
#include <cstdint>

#include "MenuSystem.h"
#include "kglob.h"

class GSM_GM_Category : public MenuSystem {
public:
    GSM_GM_Category(KorbaGlobals* globals, MenuSystem* parent);
    ~GSM_GM_Category() override;
    int ProcessCommand(int layer, int ctrlId, int command) override;

    // The category to edit (one outside 0..11 edits category 0).
    void Initialize(int category);
    int GetCategory() const { return mCategory; }
    int GetSlotPage() const { return mSlotPage; }
    int GetAvailablePage() const { return mAvailablePage; }
    // The placeable games, packed from the front, 255 after the last.
    const uint8_t* AvailableGames() const { return mAvailable; }

    // Whether the game stands in one of the category's slots.
    bool GameIsUsed(int game) const;
    // Whether entries page * perPage .. of a list of `count` hold no game.
    static bool IsPageEmpty(const uint8_t* list, int count, int page, int perPage);

protected:
    void Open() override;

private:
    void LoadCategoryGames();
    void UpdateCategoryText();
    void UpdateCategoryGames(int page);
    void UpdateSelectedGames(int page);
    void UpdateGamesCost(int page);
    void SetGameCost(int i);
    bool MoveGame();
    void ClearOneGame(int i);
    void ClearGames();
    void SetCategoryGames(const uint8_t (&source)[NUM_CATEGORIES][CATEGORY_SLOTS]);
    void StepAvailablePage(int step);
    // The game of a slot of the category when it is enabled and placed (its
    // status 3), else 255.
    int ShownGameInSlot(int slot) const;
    // The selected button of a toggle group as an index from `first`; -1 when
    // nothing is selected.
    int SelectedIndex(int group, int first, int count) const;
    void ReselectSilently(int group, int ctrlId);
    void RefreshLists();

    int mCategory = -1;
    int mSlotPage = 0;
    int mAvailablePage = 0;
    uint8_t mAvailable[MAX_GAMES];
};
