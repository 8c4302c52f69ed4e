// The system options (system menu screen 7, layer 3000): two pages of
// switches on layer 4000 and, from page 2, the selection of the languages
// the players may choose. The quick operator menu, its functions, the
// player languages and the theft deterrent are switched here.
#pragma once
#include "MenuSystem.h"
#include "OptionPage.h"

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

class STM_OP_Page1 : public OptionPage {
public:
    STM_OP_Page1(KorbaGlobals* globals, MenuSystem* parent);
    ~STM_OP_Page1() override;
    static const char* const OptionHelp[6];

protected:
    void Open() override;
};

class STM_OP_Page2 : public OptionPage {
public:
    STM_OP_Page2(KorbaGlobals* globals, MenuSystem* parent);
    static const char* const OptionHelp[4];
    // The first non-empty player slot after the one holding lang (from the
    // first slot when lang is 0); 0 when none.
    static uint32_t GetFirstPlayerSelectableLang(uint32_t lang);

protected:
    void Open() override;
    void UpdateOptions(int mask) override;
    void ToggleRow(const OptionRow& row) override;

private:
    void SetNextDefaultLanguage();
};
