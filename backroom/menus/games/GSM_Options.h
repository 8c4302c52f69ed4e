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

class GControl;
class Spinner;
class ToggleButton;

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

// One row of a page: its control group(s), its toggle (or the two buttons of
// a pair, on and off), the option it writes, the option that must be on for
// the row to show (-1: none), and the rows refreshed after a touch.
struct OptionRow {
    int bit;
    int groups[2];
    int toggles[2];
    int option;
    int dependency;
    int mask;
};

class GSM_OP_Page : public MenuSystem {
public:
    ~GSM_OP_Page() override;
    int ProcessCommand(int layer, int ctrlId, int command) override;

    void EnableOptionHelp(int on);
    void ShowOptionHelp(int i);
    // Refreshes the rows whose bit is set in the mask.
    virtual void UpdateOptions(int mask);
    int HelpEnabled() const { return mHelpEnabled; }

protected:
    // Each page's Open() loads its own layout; the layer's creation reaches
    // the page's overrides.
    GSM_OP_Page(KorbaGlobals* globals, MenuSystem* parent, const OptionRow* rows, int rowCount, const char* const* help,
        int helpCount);
    // A touch on a row's toggle; pages with rows of their own override it.
    virtual void ToggleRow(const OptionRow& row);
    // A touch or spinner change the rows do not take; true when handled.
    virtual bool OtherCommand(int ctrlId, int command);

    ToggleButton* Toggle(int ctrlId) const;
    Spinner* SpinnerAt(int ctrlId) const;
    bool IsPressed(int ctrlId) const;
    void SetPressed(int ctrlId, bool pressed);

private:
    void UpdateRow(const OptionRow& row);

    const OptionRow* mRows;
    int mRowCount;
    const char* const* mHelp;
    int mHelpCount;
    int mHelpEnabled = 0;
};

class GSM_OP_Page1 : public GSM_OP_Page {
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
    bool OtherCommand(int ctrlId, int command) override;
};

class GSM_OP_Page2 : public GSM_OP_Page {
public:
    GSM_OP_Page2(KorbaGlobals* globals, MenuSystem* parent);
    static const char* const OptionHelp[6];

protected:
    void Open() override;
};

class GSM_OP_Page3 : public GSM_OP_Page {
public:
    GSM_OP_Page3(KorbaGlobals* globals, MenuSystem* parent);
    static const char* const OptionHelp[6];

protected:
    void Open() override;
};

class GSM_OP_Page4 : public GSM_OP_Page {
public:
    GSM_OP_Page4(KorbaGlobals* globals, MenuSystem* parent);
    static const char* const OptionHelp[5];

protected:
    void Open() override;
};
