// The system options (system menu screen 7, layer 3000): two pages of
// switches on layer 4000 and, from page 2, the selection of the languages
// the players may choose. The quick operator menu, its functions, the
// player languages and the theft deterrent are switched here.
#pragma once
#include "MenuSystem.h"

class STM_Options : public MenuSystem {
public:
    STM_Options(KorbaGlobals* globals, MenuSystem* parent);
    ~STM_Options() override;
    int ProcessCommand(int layer, int ctrlId, int command) override;
    int Run() override;

    int Page() const { return mPage; }

protected:
    void Open() override;
    MenuSystem* StartupSubMenu(int id) override;

private:
    void SetPage(int page);
    int RunSelectLanguages();
    void ShowPageControls(int on);

    int mPage = -1;
    int mNextScreen = MENU_MAIN;
    bool mLoaded = false;
};

// What the two pages share: rows of an option switch in a group, shown by
// the option model, and help areas that open the row's help text.
class STM_OptionPage : public MenuSystem {
public:
    struct Row {
        int toggle, group, option, parent, help;
    };
    STM_OptionPage(KorbaGlobals* globals, MenuSystem* parent, const Row* rows, int rowCount, const char* const* help,
        int helpCount);
    ~STM_OptionPage() override;

protected:
    void Open() override;
    void Load(const char* file);
    virtual void UpdateOptions(int mask);
    // Handles a touch on the row's toggle (pressed: its state now).
    virtual void ToggleRow(int row, int pressed);
    int ProcessTouch(int ctrlId);
    void EnableOptionHelp(int on);
    void ShowOptionHelp(int index);
    ToggleButton* Toggle(int ctrlId) const;

    const Row* mRows;
    int mRowCount;
    const char* const* mHelp;
    int mHelpCount;
    int mHelpEnabled = 0;
    bool mLoaded = false;
};

class STM_OP_Page1 : public STM_OptionPage {
public:
    STM_OP_Page1(KorbaGlobals* globals, MenuSystem* parent);
    ~STM_OP_Page1() override;
    static const char* const OptionHelp[6];

protected:
    void Open() override;
    void ToggleRow(int row, int pressed) override;
};

class STM_OP_Page2 : public STM_OptionPage {
public:
    STM_OP_Page2(KorbaGlobals* globals, MenuSystem* parent);
    static const char* const OptionHelp[4];
    // The first non-empty player slot after the one holding lang (from the
    // first slot when lang is 0); 0 when none.
    static uint32_t GetFirstPlayerSelectableLang(uint32_t lang);

protected:
    void Open() override;
    void UpdateOptions(int mask) override;
    void ToggleRow(int row, int pressed) override;

private:
    void SetNextDefaultLanguage();
};
