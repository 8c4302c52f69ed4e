// The game options: four pages of switches over the option bytes of the
// settings image (adult games with their daily window, continue cost, and
// the options of the game modules). A page shows only the rows whose option
// is in use on this machine and offers an English help text per row.
//
// GSM_Options holds the page buttons and runs one page object at a time:
// switching pages ends the shown page and makes the next, which reads its
// state from the image again.
#pragma once
#include "MenuSystem.h"
#include "OptionPage.h"

class GSM_Options : public MenuSystem {
public:
    GSM_Options(KorbaGlobals* globals, MenuSystem* parent);
    ~GSM_Options() override;
    int ProcessCommand(int layer, int ctrlId, int command) override;
    int Run() override;

    // Nothing for the shown page or a page outside 0..3.
    void SetPage(int page);
    void SetPrevPage();
    void SetNextPage();
    int GetPage() const { return mPage; }

protected:
    void Open() override;

private:
    MenuSystem* MakePage(int id);

    int mPage = -1;
    int mNextPage = MENU_MAIN;
};

class GSM_OP_Page1 : public OptionPage {
public:
    GSM_OP_Page1(KorbaGlobals* globals, MenuSystem* parent);
    void UpdateOptions(int mask) override;
    static const char* const OptionHelp[6];

    void ToggleEroticGames();
    // reset -1: the window starts at its factory hours 22 to 6.
    void SetEroticTimes(int reset);
    void ToggleAllowGameContinue();
    void SetContinueCost();

protected:
    void Open() override;
    void ToggleRow(const OptionRow& row) override;
};

class GSM_OP_Page2 : public OptionPage {
public:
    GSM_OP_Page2(KorbaGlobals* globals, MenuSystem* parent);
    static const char* const OptionHelp[6];

protected:
    void Open() override;
};

class GSM_OP_Page3 : public OptionPage {
public:
    GSM_OP_Page3(KorbaGlobals* globals, MenuSystem* parent);
    static const char* const OptionHelp[6];

protected:
    void Open() override;
};

class GSM_OP_Page4 : public OptionPage {
public:
    GSM_OP_Page4(KorbaGlobals* globals, MenuSystem* parent);
    static const char* const OptionHelp[5];

protected:
    void Open() override;
};
