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

// What the four dialogs share: modal for their whole life, their layer
// loaded from the utility folder and removed at the end, and frames played
// until a key or button (or, with a time-out, the clock) ends them.
class UTL_Dialog : public MenuSystem {
public:
    ~UTL_Dialog() override;
    // Answers the exit code: -1 when a key or button ended the dialog, 0
    // after a time-out or when the layout could not be loaded.
    int Run() override;

protected:
    UTL_Dialog(KorbaGlobals* globals, const char* file, int timeoutMs);
    void Open() override;

private:
    ModalScope mModal;
    const char* mFile;
    int mLoaded = TK_FALSE;
    int mTimeout = 0;
};

// The message box and the dialog box: buttons 9500-9502 end them with
// DIALOG_OK, DIALOG_YES or DIALOG_NO.
class UTL_ButtonDialog : public UTL_Dialog {
public:
    int ProcessCommand(int layer, int ctrlId, int command) override;
    int GetExitVal() const { return mResult; }

protected:
    UTL_ButtonDialog(KorbaGlobals* globals, const char* file, int timeoutMs) : UTL_Dialog(globals, file, timeoutMs) { }
    // Fills the texts once the layer is loaded.
    virtual void ShowTexts() = 0;

private:
    int mResult = -1;
};

class UTL_MessageBox : public UTL_ButtonDialog {
public:
    UTL_MessageBox(KorbaGlobals* globals, char* text, int kind, int seconds);

private:
    void ShowTexts() override;
    char mText[MESSAGE_TEXT_MAX + 1] = {};
};

class UTL_DialogBox : public UTL_ButtonDialog {
public:
    UTL_DialogBox(KorbaGlobals* globals, char* text, int format, int kind);

private:
    void ShowTexts() override;
    char mTitle[DIALOG_TEXT_MAX + 1] = {};
    char mBody[DIALOG_TEXT_MAX + 1] = {};
    int mFormat = 0;
};

class UTL_EnterNumber : public UTL_Dialog {
public:
    explicit UTL_EnterNumber(KorbaGlobals* globals);
    int ProcessCommand(int layer, int ctrlId, int command) override;
    double GetNumber() const;

private:
    char mText[ENTRY_TEXT_MAX + 1] = {};
};

class UTL_EnterText : public UTL_Dialog {
public:
    explicit UTL_EnterText(KorbaGlobals* globals);
    int ProcessCommand(int layer, int ctrlId, int command) override;
    const char* GetText() const { return mText; }

private:
    char mText[ENTRY_TEXT_MAX + 1] = {};
};

int MessageBox(char* text, int kind, int seconds);
int DialogBox(char* text, int format, int kind);
double EnterNumber();
// The typed text, in one static buffer that every call empties first.
char* EnterText();
