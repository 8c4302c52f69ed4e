// The tournament books: lifetime tournament credits, the credits of the last
// twelve months (newest first) and the total credits of up to twelve
// tournaments of the tournament table (running, then ended, then closed;
// newest first within each), four rows at a time.
#pragma once
#include <cstdint>

#include "MenuSystem.h"

constexpr int TOURN_BOOK_ENTRIES = 12;
constexpr int TOURN_BOOK_ROWS = 4;
constexpr int TOURN_NAME_SIZE = 100;

class BSM_BD_Rallyvanta : public MenuSystem {
public:
    BSM_BD_Rallyvanta(KorbaGlobals* globals, MenuSystem* parent);
    ~BSM_BD_Rallyvanta() override;

    int Count() const { return mCount; }
    int FirstShown() const { return mFirst; }
    const char* Name(int i) const { return i >= 0 && i < TOURN_BOOK_ENTRIES ? mNames[i] : ""; }
    uint32_t Credits(int i) const { return i >= 0 && i < TOURN_BOOK_ENTRIES ? mCredits[i] : 0; }

protected:
    void Open() override;

private:
    void LoadTournTotalTbls();
    void UpdateGlobalText();
    void UpdateMonthlyCreditHistory();
    void UpdateTournamentTotals(int first);

    char mNames[TOURN_BOOK_ENTRIES][TOURN_NAME_SIZE] = {};
    uint32_t mCredits[TOURN_BOOK_ENTRIES] = {};
    int mCount = 0;
    int mFirst = 0;
};
