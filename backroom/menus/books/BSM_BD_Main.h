// The books display: credits by source (amusement games, tournaments,
// jukebox) with their shares, the credits of every enabled game in pages of
// nine with three sort orders, coins per channel (or, while a quiz game's
// detail is open, its question categories), credits per source, and the
// clearing of the current book and, armed by a touch on a hidden area just
// before, of the lifetime book too.
//
// Reads the settings image and the tournament record; changes them only
// when a book is cleared (saved when the plug-in closes, but for the content
// plays, whose clearing saves at once).
#pragma once
#include <cstddef>
#include <cstdint>

#include "MenuSystem.h"

constexpr int BOOK_GAMES = 102;
constexpr int BOOK_ROWS = 9;
constexpr int BOOK_PAGES = 12;
constexpr int NOT_A_GAME = 255;

// "count  <b>percent%</b>": the share of part in total with one decimal,
// 0.0 for a total of 0.
void BookPercentText(char* out, size_t size, uint32_t part, uint32_t total);
// Whether a game counts in the books: a game 0..101 the operator enabled.
bool IsBookGame(int game);
// Clears the current book (and first the lifetime book when asked) in the
// settings image, the tournament record and the content plays, and drops
// the I/O board's partial credits.
void ClearBooks(bool lifetime);

class BSM_BD_Main : public MenuSystem {
public:
    BSM_BD_Main(KorbaGlobals* globals, MenuSystem* parent);
    ~BSM_BD_Main() override;

    int GetSortedGame(int index) const;
    int SortMode() const { return mSortMode; }
    int Page() const { return mPage; }
    bool LifetimeClearArmed() const { return mLifeClearArmed != 0; }
    uint32_t AmusementCurrent() const { return mAmusementCurrent; }
    uint32_t AmusementLifetime() const { return mAmusementLifetime; }

protected:
    void Open() override;
    // Opens a game's detail screen; returns when it is closed.
    virtual void ShowGameDetail(int game);

private:
    void EnableDisableButtons();
    void RefreshTotalPlayCnt();
    void CreateAvailableTable();
    void CreateCurrentSortedTable();
    void CreateLifetimeSortedTable();
    void UpdateAllCredits();
    void UpdateAmusementCredits();
    void UpdateRallyvantaCredits();
    void UpdateMelovendraCredits();
    void ShowSourceShares(int currentId, int lifetimeId, uint32_t current, uint32_t lifetime);
    void UpdateGameCredits(int page);
    void UpdateCoinCredits(int mode, int game);
    void UpdateQuizmoraInfo(int game);
    void UpdateCategoryCredits();
    void DoNextSort();
    void NextPage();
    bool IsGamePageEmpty(int page) const;
    void OpenGameRow(int row);
    void ClearCurrent();
    void SortBy(int32_t* table, bool lifetime);
    void CountTotals(uint32_t& current, uint32_t& lifetime) const;

    int32_t mAvailable[BOOK_GAMES];
    int32_t mCurrentSorted[BOOK_GAMES];
    int32_t mLifetimeSorted[BOOK_GAMES];
    int mPage = 0;
    int mSortMode = 0;
    int mLifeClearArmed = 0;
    uint32_t mAmusementCurrent = 0;
    uint32_t mAmusementLifetime = 0;
};
