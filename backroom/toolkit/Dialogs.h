// The utility dialogs: a message box, a titled dialog box, a numeric keypad
// and a text keyboard. Each is a modal MenuSystem without parent that loads
// its layout from ../backroom/util/ into LAYER_DIALOG, runs world frames
// until a button or key ends it, and is deleted before its wrapper returns.
//
// Modal: while one runs, the controls beneath receive nothing (no touches,
// no timer ticks); they stay on display.
// A dialog whose layout cannot be loaded ends at once with the empty result
// (0, 0.0 or an empty text).
#pragma once
#include "MenuSystem.h"

enum : int {
    DIALOG_OK = 128,
    DIALOG_YES = 129,
    DIALOG_NO = 130,
};

enum : int {
    DIALOG_KIND_OK = 0,
    DIALOG_KIND_YESNO = 1,
};

// Longest texts kept (longer ones are cut).
constexpr int MESSAGE_TEXT_MAX = 254;
constexpr int DIALOG_TEXT_MAX = 1023;
constexpr int ENTRY_TEXT_MAX = 9;

extern const char* const UTILITY_LAYOUT_DIR;

class UTL_MessageBox : public MenuSystem {
public:
    UTL_MessageBox(KorbaGlobals* globals, char* text, int kind, int seconds);
    ~UTL_MessageBox() override;
    int ProcessCommand(int layer, int ctrlId, int command) override;
    int Run() override;
    int GetExitVal() const { return mResult; }

private:
    ModalScope mModal;
    char mText[MESSAGE_TEXT_MAX + 1] = {};
    int mResult = -1;
    int mTimeout = 0;
    int mLoaded = TK_FALSE;
};

class UTL_DialogBox : public MenuSystem {
public:
    UTL_DialogBox(KorbaGlobals* globals, char* text, int format, int kind);
    ~UTL_DialogBox() override;
    int ProcessCommand(int layer, int ctrlId, int command) override;
    int Run() override;
    int GetExitVal() const { return mResult; }

private:
    ModalScope mModal;
    char mTitle[DIALOG_TEXT_MAX + 1] = {};
    char mBody[DIALOG_TEXT_MAX + 1] = {};
    int mFormat = 0;
    int mResult = -1;
    int mLoaded = TK_FALSE;
};

class UTL_EnterNumber : public MenuSystem {
public:
    explicit UTL_EnterNumber(KorbaGlobals* globals);
    ~UTL_EnterNumber() override;
    int ProcessCommand(int layer, int ctrlId, int command) override;
    int Run() override;
    double GetNumber() const;

private:
    ModalScope mModal;
    char mText[ENTRY_TEXT_MAX + 1] = {};
    int mLoaded = TK_FALSE;
};

class UTL_EnterText : public MenuSystem {
public:
    explicit UTL_EnterText(KorbaGlobals* globals);
    ~UTL_EnterText() override;
    int ProcessCommand(int layer, int ctrlId, int command) override;
    int Run() override;
    const char* GetText() const { return mText; }

private:
    ModalScope mModal;
    char mText[ENTRY_TEXT_MAX + 1] = {};
    int mLoaded = TK_FALSE;
};

int MessageBox(char* text, int kind, int seconds);
int DialogBox(char* text, int format, int kind);
double EnterNumber();
// The typed text, in one static buffer that every call empties first.
char* EnterText();
