/*
 * Runs small modal menus in a frame loop of their own and hands each result back as a plain value.
 * The four functions at the end create a dialog, call Run and read its result only after a
 * non-zero answer. While Run plays world frames, touches arrive in ProcessCommand, which edits the
 * typed text or stores the button's result; a final key or button calls SetExit, which ends the
 * loop. Texts given by the caller are copied at construction and shown once the layer exists.
 */
#include "Dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Clock.h"
#include "World.h"
#include "kglob.h"

const char* const UTILITY_LAYOUT_DIR = "../backroom/util/";

namespace {

// The position in these strings is the control id less the first key's id, so their order must
// match the layouts: 9419 - 9410 = 9 gives '.', and on the keyboard 9410 - 9400 = 10 gives 'A'.
const char KEYPAD_KEYS[] = "123456789.0";
const char KEYBOARD_KEYS[] = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ, ";
constexpr int MESSAGE_TEXT = 9400;
constexpr int DIALOG_BODY = 9401;
constexpr int KEYPAD_DISPLAY = 9402;
constexpr int KEYPAD_FIRST = 9410;
constexpr int KEYPAD_POINT = 9419;
constexpr int KEYPAD_ENTER = 9421;
constexpr int KEYBOARD_DISPLAY = 9301;
constexpr int KEYBOARD_FIRST = 9400;
constexpr int KEYBOARD_DELETE = 9438;
constexpr int KEYBOARD_ENTER = 9439;

// A text shown in a text control or a text box of the dialog layer.
void ShowText(Layout* layout, int ctrlId, const char* text, int format)
{
    layout->SetItemText(LAYER_DIALOG, ctrlId, text, format);
}

// The result of a button, or 0 for any other control.
int ButtonResult(int ctrlId)
{
    switch (ctrlId) {
    case 9500:
        return DIALOG_OK;
    case 9501:
        return DIALOG_YES;
    case 9502:
        return DIALOG_NO;
    default:
        return 0;
    }
}

// Needs a buffer of ENTRY_TEXT_MAX + 1 bytes. With 8 characters the new one goes to index 8 and
// the terminator to 9; with 9 the key is dropped.
void Append(char* text, char c)
{
    const size_t n = std::strlen(text);
    if (n < static_cast<size_t>(ENTRY_TEXT_MAX)) {
        text[n] = c;
        text[n + 1] = 0;
    }
}

// An unknown kind gives no file name, so Open loads nothing and Run answers 0 without playing a
// frame.
const char* MessageLayout(int kind)
{
    if (kind == DIALOG_KIND_OK) return "utility.messagebox.ok.layout";
    if (kind == DIALOG_KIND_YESNO) return "utility.messagebox.yesno.layout";
    return nullptr;
}

const char* DialogLayout(int kind)
{
    if (kind == DIALOG_KIND_OK) return "utility.dialogbox.ok.layout";
    if (kind == DIALOG_KIND_YESNO) return "utility.dialogbox.yesno.layout";
    return nullptr;
}

} // namespace

UTL_Dialog::UTL_Dialog(KorbaGlobals* globals, const char* file, int timeoutMs)
    : MenuSystem(globals, nullptr), mFile(file), mTimeout(timeoutMs)
{
}

// Loading waits until after construction because a virtual call made from the base constructor
// would not reach the derived ProcessCommand, which fills in the texts.
void UTL_Dialog::Open()
{
    MenuSystem::Open();
    if (mFile) mLoaded = AppendLayout(LAYER_DIALOG, const_cast<char*>(UTILITY_LAYOUT_DIR), const_cast<char*>(mFile));
}

// The layer goes before mModal, as members are destroyed after this body; controls beneath stay
// silent until the removal is done.
UTL_Dialog::~UTL_Dialog()
{
    RemoveLayout(LAYER_DIALOG);
}

int UTL_Dialog::Run()
{
    // Without its layout there is nothing to touch: loop no frame at all.
    if (!mLoaded || !mGlobals || !mGlobals->World) return TK_FALSE;
    const uint32_t start = ToolkitClock();
    while (!IsExiting()) {
        mGlobals->World->PlayMovie(1, 0, nullptr, 0);
        // Checked after each frame, so a dialog may overrun its limit by part of a frame. Zero
        // means no limit; 5 seconds arrive here as 5000.
        if (mTimeout > 0 && ToolkitClock() - start > static_cast<uint32_t>(mTimeout)) SetExit(0, MENU_EXIT);
    }
    return GetExitCode();
}

int UTL_ButtonDialog::ProcessCommand(int, int ctrlId, int command)
{
    // Id 0 announces the whole layer, so the text controls exist by now; the messages for single
    // controls are passed over.
    if (command == CMD_CREATE && ctrlId == 0) {
        ShowTexts();
        return TK_TRUE;
    }
    if (command == CMD_CLICK_LEFT && ButtonResult(ctrlId)) {
        mResult = ButtonResult(ctrlId);
        SetExit(TK_TRUE, MENU_EXIT);
        return TK_TRUE;
    }
    return TK_FALSE;
}

UTL_MessageBox::UTL_MessageBox(KorbaGlobals* globals, char* text, int kind, int seconds)
    : UTL_ButtonDialog(globals, MessageLayout(kind), seconds > 0 ? seconds * 1000 : 0)
{
    std::snprintf(mText, sizeof mText, "%s", text ? text : "");
}

void UTL_MessageBox::ShowTexts()
{
    ShowText(this, MESSAGE_TEXT, mText, 4);
}

UTL_DialogBox::UTL_DialogBox(KorbaGlobals* globals, char* text, int format, int kind)
    : UTL_ButtonDialog(globals, DialogLayout(kind), 0), mFormat(format)
{
    const char* all = text ? text : "";
    // The first bar splits the text: "Title|Body|more" gives the title "Title" and the body
    // "Body|more". Without a bar all of it is title and the body stays empty.
    const char* bar = std::strchr(all, '|');
    if (bar) {
        std::snprintf(mTitle, sizeof mTitle, "%.*s", static_cast<int>(bar - all), all);
        std::snprintf(mBody, sizeof mBody, "%s", bar + 1);
    } else {
        std::snprintf(mTitle, sizeof mTitle, "%s", all);
    }
}

void UTL_DialogBox::ShowTexts()
{
    ShowText(this, MESSAGE_TEXT, mTitle, 4);
    ShowText(this, DIALOG_BODY, mBody, mFormat);
}

UTL_EnterNumber::UTL_EnterNumber(KorbaGlobals* globals) : UTL_Dialog(globals, "utility.enternumber.layout", 0)
{
}

int UTL_EnterNumber::ProcessCommand(int, int ctrlId, int command)
{
    if (command != CMD_CLICK_LEFT || ctrlId < KEYPAD_FIRST || ctrlId > KEYPAD_ENTER) return TK_FALSE;
    if (ctrlId == KEYPAD_ENTER) {
        SetExit(TK_TRUE, MENU_EXIT);
        return TK_TRUE;
    }
    Append(mText, KEYPAD_KEYS[ctrlId - KEYPAD_FIRST]);
    ShowText(this, KEYPAD_DISPLAY, mText, 4);
    // Once a point is typed its key is switched off, since atof stops at a second one: "1.2.3"
    // would read as 1.2.
    if (std::strchr(mText, '.')) {
        if (_LayoutItem* point = GetItem(LAYER_DIALOG, KEYPAD_POINT)) {
            point->control->ShowState(1);
            if (auto* key = dynamic_cast<ActiveArea*>(point->control)) key->Enable(TK_FALSE);
        }
    }
    return TK_TRUE;
}

double UTL_EnterNumber::GetNumber() const
{
    return mText[0] ? std::atof(mText) : 0.0;
}

UTL_EnterText::UTL_EnterText(KorbaGlobals* globals) : UTL_Dialog(globals, "utility.entertext.layout", 0)
{
}

int UTL_EnterText::ProcessCommand(int layer, int ctrlId, int command)
{
    if (command == CMD_CREATE) ShowText(this, KEYBOARD_DISPLAY, mText, 4);
    if (command == CMD_CLICK_LEFT && ctrlId >= KEYBOARD_FIRST && ctrlId <= KEYBOARD_ENTER) {
        if (ctrlId == KEYBOARD_ENTER) {
            SetExit(TK_TRUE, MENU_EXIT);
        } else if (ctrlId == KEYBOARD_DELETE) {
            const size_t n = std::strlen(mText);
            // On an empty text n - 1 would wrap to a huge index, hence the test.
            if (n) mText[n - 1] = 0;
        } else {
            Append(mText, KEYBOARD_KEYS[ctrlId - KEYBOARD_FIRST]);
        }
        ShowText(this, KEYBOARD_DISPLAY, mText, 4);
    }
    return MenuSystem::ProcessCommand(layer, ctrlId, command);
}

int MessageBox(char* text, int kind, int seconds)
{
    OpenedMenu<UTL_MessageBox> box(&KGlob, text, kind, seconds);
    int result = 0;
    if (box.Run()) result = box.GetExitVal();
    return result;
}

int DialogBox(char* text, int format, int kind)
{
    OpenedMenu<UTL_DialogBox> box(&KGlob, text, format, kind);
    int result = 0;
    if (box.Run()) result = box.GetExitVal();
    return result;
}

double EnterNumber()
{
    OpenedMenu<UTL_EnterNumber> keypad(&KGlob);
    double result = 0.0;
    if (keypad.Run()) result = keypad.GetNumber();
    return result;
}

char* EnterText()
{
    // Static because the dialog's own text dies with it on return. The next call overwrites this
    // buffer, so a caller that keeps the text must copy it.
    static char typed[ENTRY_TEXT_MAX + 1];
    typed[0] = 0;
    OpenedMenu<UTL_EnterText> keyboard(&KGlob);
    if (keyboard.Run()) std::snprintf(typed, sizeof typed, "%s", keyboard.GetText());
    return typed;
}
