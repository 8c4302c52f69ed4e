// The credits category (root sub-menu 101, frame cats/credits/credits.layout
// on layer 2000): the credit counter with clear and add-one, the coin
// channels, the value of one credit and the price and free-play options.
#pragma once
#include "MenuSystem.h"

enum : int {
    CREDITS_COIN_IN = 101,
    CREDITS_VALUE_OF_CREDIT = 102,
    CREDITS_OPTIONS = 103,
};

extern const char* const CREDITS_DIR;

bool LoadCreditsLayout(MenuSystem& menu, int layer, const char* file);

class CreditsMenu : public MenuSystem {
public:
    CreditsMenu(KorbaGlobals* globals, MenuSystem* parent);
    ~CreditsMenu() override;
    int Run() override;

protected:
    void Open() override;
    MenuSystem* StartupSubMenu(int id) override;
};

// The first screen: the credit counter, refreshed on every timer tick, with
// clear and (unless credits are added otherwise) add-one.
class CSM_Main : public MenuSystem {
public:
    CSM_Main(KorbaGlobals* globals, MenuSystem* parent);
    ~CSM_Main() override;

    static void ClearCredits();
    // Adds one credit to the counter and the added-credit books, never past
    // 65,535; false when nothing was added.
    static bool AddOneCredit();

protected:
    void Open() override;

private:
    void UpdateCredits();
    void IncrementCredits();
};
