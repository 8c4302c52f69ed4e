/*
 * Runs a keypad dialog that either sets a new PIN or checks the stored one, chosen by mMode. Key
 * presses go through ProcessKeyboardPress into mKeys, and a finished entry goes to
 * EnterTheftDetPIN, whose verdict stays in mValid until TheftDeterrent reads it. Arming takes two
 * matching entries, then writes the PIN, the time and a period to the settings image; checking
 * ends the dialog after one entry. In the ShowItem and ShowState calls here, 0 shows and 1 hides.
 */
#include "STM_TheftDeterrent.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "KGSound.h"
#include "KGSupport.h"
#include "NVRAMImage.h"
#include "Security.h"
#include "SystemControls.h"
#include "kglob.h"

// Row n holds the SetLoc arguments for the cursor with n digits typed: the first falls from 165
// with none to 107 with seven. CursorCheck has the same rows with 160 added to the first value.
const int STM_TheftDeterrent::CursorArm[9][3] = {{165, 178, 1005}, {148, 178, 1005}, {140, 178, 1005}, {133, 178, 1005},
    {127, 178, 1005}, {120, 178, 1005}, {113, 178, 1005}, {107, 178, 1005}, {100, 178, 1005}};
const int STM_TheftDeterrent::CursorCheck[9][3] = {{325, 178, 1005}, {308, 178, 1005}, {300, 178, 1005},
    {293, 178, 1005}, {287, 178, 1005}, {280, 178, 1005}, {273, 178, 1005}, {267, 178, 1005}, {260, 178, 1005}};

namespace {

// Both modes' layouts carry the one keypad list (THEFT_KEYPAD_CONTROLS).
using namespace SystemTheftDeterrent;
constexpr const char* ARM_LAYOUT = SystemTheftDeterrent::LAYOUT;
constexpr const char* CHECK_LAYOUT = SystemTheftDetPinCheck::LAYOUT;
constexpr int WEEK_GROUP = 9699;
// The index of NEW_PIN_KEY counted from FIRST_KEY: 9422 - 9410.
constexpr int KEY_NEW_PIN = 12;
constexpr int MIN_DIGITS = 4;

void Sound(const char* name)
{
    KG_PlayWAV(const_cast<char*>("misc"), const_cast<char*>(name));
}

} // namespace

STM_TheftDeterrent::STM_TheftDeterrent(KorbaGlobals* globals, int mode) : MenuSystem(globals, nullptr), mMode(mode)
{
}

void STM_TheftDeterrent::Open()
{
    AddCommands({
        OnCommand(LAYER_DIALOG, CMD_CREATE, 0,
            [this] {
                UpdateTheftDetPIN();
                UpdateWeekSelection(0);
                EnableSetButton(0);
            }),
        OnClick(LAYER_DIALOG, FIRST_KEY, NEW_PIN_KEY, [this](int ctrlId) { ProcessKeyboardPress(ctrlId - FIRST_KEY); }),
        OnClick(LAYER_DIALOG, FIRST_WEEK, LAST_WEEK, [this](int ctrlId) { SetTheftDetWeek(ctrlId - FIRST_WEEK + 1); }),
        OnClick(LAYER_DIALOG, DONE, [this] { SetExit(TK_TRUE, 0); }),
        // Arming may be abandoned until a PIN is accepted; the option then
        // stays off.
        OnClick(LAYER_DIALOG, CANCEL,
            [this] {
                // In check mode, or once a PIN is accepted, the click is declined and the dialog
                // stays open.
                if (mMode || mValid) return TK_FALSE;
                SetExit(TK_TRUE, 0);
                return TK_TRUE;
            }),
        // Every other touch on the dialog is its own.
        OnAnyClick(LAYER_DIALOG, [] {}),
        OnCommand(LAYER_DIALOG, CMD_TIMER_TICK, BLINK_TIMER, [this] { UpdateFlashingCursor(0); }),
    });
    MenuSystem::Open();
    const char* file = mMode ? CHECK_LAYOUT : ARM_LAYOUT;
    // Without its keypad the dialog cannot be answered: it ends at once (the
    // loader has said why).
    if (!AppendLayout(LAYER_DIALOG, const_cast<char*>(SYSTEM_DIR), const_cast<char*>(file))) SetExit(0, 0);
}

STM_TheftDeterrent::~STM_TheftDeterrent()
{
    RemoveLayout(LAYER_DIALOG);
}

int STM_TheftDeterrent::ProcessCommand(int layer, int ctrlId, int command)
{
    // A modal dialog: back, help and exit never reach it.
    if (layer != LAYER_DIALOG) return TK_FALSE;
    return DispatchCommand(layer, ctrlId, command);
}

void STM_TheftDeterrent::UpdateTheftDetPIN()
{
    char stars[sizeof mKeys.entry];
    KG_MakePasswordString(mKeys.entry, stars);
    SetItemText(LAYER_DIALOG, DISPLAY, stars, 4);
    EnableEnterButton(mKeys.Length() >= MIN_DIGITS ? TK_TRUE : TK_FALSE);
    // Once a PIN is accepted the dialog is left with done, not abandoned.
    ShowItem(LAYER_DIALOG, CANCEL, !mMode && !mValid ? 0 : 1);
    UpdateFlashingCursor(-1);
}

void STM_TheftDeterrent::ProcessKeyboardPress(int index)
{
    if (index == KEY_NEW_PIN) {
        mKeys.Clear();
        UpdateTheftDetPIN();
        // The limits are spelled out in the text, so it has to change together with MIN_DIGITS and
        // PinKeypad::MAX_DIGITS.
        ChangeEnterPINText("Enter new PIN with 4-8 digits:");
        UpdateWeekSelection(0);
        EnableSetButton(0);
        return;
    }
    // A true result hands the entry over to be judged; any other press only needs the display
    // refreshed.
    if (mKeys.Press(index))
        EnterTheftDetPIN();
    else
        UpdateTheftDetPIN();
}

void STM_TheftDeterrent::EnterTheftDetPIN()
{
    const int n = mKeys.Length();
    // Tested first, because the second entry must be compared before it could be taken for a new
    // first one. Only arming sets the flag, so check mode passes on to its own branch.
    if (mConfirmPending) {
        if (std::strcmp(mKeys.entry, mFirstEntry) == 0) {
            ChangeEnterPINText("PIN Code Accepted");
            Sound("bong1");
            std::memcpy(NVRAMData.TheftDetPIN, mKeys.entry, sizeof NVRAMData.TheftDetPIN);
            NVRAMData.TheftDetTime = static_cast<nvtime32_t>(time(nullptr));
            // The period starts at one week, so a complete setting is stored even if the operator
            // touches no week button. The call also brings up the week buttons and done.
            SetTheftDetWeek(1);
            EnableSetButton(-1);
            mValid = -1;
        } else {
            ChangeEnterPINText("PIN Mis-Match");
            Sound("menunot");
            mFirstEntry[0] = 0;
            UpdateWeekSelection(0);
            mValid = 0;
        }
        mConfirmPending = 0;
    } else if (mMode) {
        // One byte longer than the field and zeroed, so a PIN that fills the field still ends with
        // a NUL for strcmp.
        char stored[sizeof NVRAMData.TheftDetPIN + 1] = {};
        std::memcpy(stored, NVRAMData.TheftDetPIN, sizeof NVRAMData.TheftDetPIN);
        if (std::strcmp(mKeys.entry, stored) == 0) {
            Sound("bong1");
            mValid = -1;
        } else {
            Sound("menunot");
            mValid = 0;
        }
        // Right or wrong, the dialog ends here: check mode gives one attempt.
        SetExit(TK_TRUE, 0);
    } else if (n >= MIN_DIGITS && n <= PinKeypad::MAX_DIGITS) {
        ChangeEnterPINText("Re-Enter PIN To Confirm");
        // Kept now because the keypad is cleared below. An entry of fewer than four digits takes
        // no branch and is just cleared.
        std::memcpy(mFirstEntry, mKeys.entry, sizeof mFirstEntry);
        mConfirmPending = -1;
    }
    mKeys.Clear();
    // Has to follow the verdict and the clearing: cancel is drawn from mValid, the enter key and
    // the cursor from the entry's length.
    UpdateTheftDetPIN();
}

void STM_TheftDeterrent::SetTheftDetWeek(int weeks)
{
    // Stored first, because UpdateWeekSelection draws the selection from the settings image.
    NVRAMData.TheftDetWeek = static_cast<uint32_t>(weeks);
    UpdateWeekSelection(-1);
}

void STM_TheftDeterrent::UpdateWeekSelection(int show)
{
    _LayoutGroupList* group = GetGroup(LAYER_DIALOG, WEEK_GROUP);
    auto* weeks = group ? dynamic_cast<ToggleGroup*>(group->group) : nullptr;
    if (!show || mMode) {
        if (weeks) weeks->ShowState(1);
        ShowItem(LAYER_DIALOG, DONE, 1);
        return;
    }
    if (weeks) {
        // Week 1 selects control 9600 and week 6 control 9605, the inverse of the click handler's
        // ctrlId - FIRST_WEEK + 1.
        weeks->SetSelection(FIRST_WEEK - 1 + static_cast<int>(NVRAMData.TheftDetWeek));
        weeks->ShowState(0);
    }
    ShowItem(LAYER_DIALOG, DONE, 0);
}

void STM_TheftDeterrent::ChangeEnterPINText(const char* text)
{
    if (!mMode) SetItemText(LAYER_DIALOG, PROMPT, text, 4, TEXT_WHITE);
}

void STM_TheftDeterrent::EnableEnterButton(int on)
{
    // Arming hides enter until four digits are in; check mode keeps it shown whatever the length.
    ShowItem(LAYER_DIALOG, ENTER_KEY, !on && !mMode ? 1 : 0);
}

void STM_TheftDeterrent::EnableSetButton(int on)
{
    ShowItem(LAYER_DIALOG, NEW_PIN_KEY, on && !mMode ? 0 : 1);
}

void STM_TheftDeterrent::UpdateFlashingCursor(int tick)
{
    mCursorBlink = mCursorBlink ? 0 : -1;
    const int n = mKeys.Length();
    // With eight digits the entry is full and the cursor is hidden; when the entry is shorter
    // again, a later timer tick brings it back.
    if (n > 7) {
        ShowItem(LAYER_DIALOG, CURSOR, 1);
        return;
    }
    // The timer passes 0 and switches the visibility; a key press passes -1 and only moves the
    // cursor, though both flip the blink phase.
    if (tick == 0) ShowItem(LAYER_DIALOG, CURSOR, mCursorBlink ? 1 : 0);
    const int(*table)[3] = mMode ? CursorCheck : CursorArm;
    if (_LayoutItem* item = GetItem(LAYER_DIALOG, CURSOR)) item->control->SetLoc(table[n][0], table[n][1], table[n][2]);
}

int TheftDeterrent(int mode)
{
    STM_TheftDeterrent* dialog = OpenMenu<STM_TheftDeterrent>(&KGlob, mode);
    // An accepted PIN answers -1, so callers must test for non-zero and not compare with 1. The
    // answer is read before the dialog is deleted, as mValid goes with it.
    const int answer = dialog->Run() ? dialog->IsPINValid() : 0;
    delete dialog;
    return answer;
}
