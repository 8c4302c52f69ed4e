/*
 * Runs the PIN keypad as a modal dialog: keys go to mKeys, a timer blinks its cursor, and enter
 * ends the dialog after one check. The caller needs two answers, the exit code for whether the
 * dialog could be shown and IsPINValid for whether the PIN was right.
 */
#include "STM_SecurityEnterPIN.h"

#include <cstdio>

#include "CommonControls.h"

STM_SecurityEnterPIN::STM_SecurityEnterPIN(KorbaGlobals* globals) : MenuSystem(globals, nullptr)
{
}

void STM_SecurityEnterPIN::Open()
{
    AddCommands({
        OnClick(LAYER_DIALOG, SecurityEnterPin::FIRST_KEY, SecurityEnterPin::ENTER_KEY,
            [this](int ctrlId) {
                // Press is true for enter alone. A wrong or short entry also ends the dialog,
                // leaving mValid at 0.
                if (mKeys.Press(ctrlId - SecurityEnterPin::FIRST_KEY)) {
                    if (PinMatches(mKeys.entry)) mValid = TK_TRUE;
                    SetExit(TK_TRUE, 0);
                }
                UpdateSecurityPIN();
            }),
        OnCommand(LAYER_DIALOG, CMD_TIMER_TICK, SecurityEnterPin::BLINK_TIMER,
            [this] {
                // The cursor starts at -1, so the first tick makes it 0 and the next 1.
                mKeys.cursorOn = !mKeys.cursorOn;
                UpdateSecurityPIN();
            }),
    });
    MenuSystem::Open();
    // Without its keypad the dialog cannot be answered: refuse at once (the
    // loader has said why).
    if (!AppendLayout(LAYER_DIALOG, const_cast<char*>(SYSTEM_DIR), const_cast<char*>(SecurityEnterPin::LAYOUT))) {
        SetExit(0, 0);
        return;
    }
    UpdateSecurityPIN();
}

STM_SecurityEnterPIN::~STM_SecurityEnterPIN()
{
    RemoveLayout(LAYER_DIALOG);
}

int STM_SecurityEnterPIN::ProcessCommand(int layer, int ctrlId, int command)
{
    // Modal: what the rows do not take goes nowhere, the navigation included.
    return DispatchCommand(layer, ctrlId, command);
}

void STM_SecurityEnterPIN::UpdateSecurityPIN()
{
    char text[16];
    mKeys.Display(text, sizeof text);
    SetItemText(LAYER_DIALOG, SecurityEnterPin::DISPLAY, text, 4);
}
