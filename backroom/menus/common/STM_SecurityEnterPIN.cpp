#include "STM_SecurityEnterPIN.h"

#include <cstdio>

namespace {

constexpr const char* ENTER_PIN_LAYOUT = "system.securityenterpin.layout";
constexpr int DISPLAY = 9402;
constexpr int FIRST_KEY = 9410;
constexpr int LAST_KEY = 9421;
constexpr int BLINK_TIMER = 9501;

} // namespace

STM_SecurityEnterPIN::STM_SecurityEnterPIN(KorbaGlobals* globals) : MenuSystem(globals, nullptr)
{
}

void STM_SecurityEnterPIN::Open()
{
    MenuSystem::Open();
    // Without its keypad the dialog cannot be answered: refuse at once.
    if (!AppendLayout(LAYER_DIALOG, const_cast<char*>(SYSTEM_DIR), const_cast<char*>(ENTER_PIN_LAYOUT))) {
        std::fprintf(stderr, "operator menu: the PIN dialog %s%s cannot be loaded\n", SYSTEM_DIR, ENTER_PIN_LAYOUT);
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
    if (layer != LAYER_DIALOG) return TK_FALSE;
    if (command == CMD_CLICK_LEFT && ctrlId >= FIRST_KEY && ctrlId <= LAST_KEY) {
        if (mKeys.Press(ctrlId - FIRST_KEY)) {
            if (PinMatches(mKeys.entry)) mValid = TK_TRUE;
            SetExit(TK_TRUE, 0);
        }
        UpdateSecurityPIN();
        return TK_TRUE;
    }
    if (command == CMD_TIMER_TICK && ctrlId == BLINK_TIMER) {
        mKeys.cursorOn = !mKeys.cursorOn;
        UpdateSecurityPIN();
        return TK_TRUE;
    }
    return TK_FALSE;
}

void STM_SecurityEnterPIN::UpdateSecurityPIN()
{
    char text[16];
    mKeys.Display(text, sizeof text);
    SetItemText(LAYER_DIALOG, DISPLAY, text, 4);
}
