// The security setup (system menu screen 2, layer 3000): the operator
// proves the PIN, then chooses the locked parts and may set a new PIN
// (entered twice). A wrong PIN closes the screen.
#pragma once
#include "MenuSystem.h"
#include "Security.h"

class STM_SecuritySetup : public MenuSystem {
public:
    STM_SecuritySetup(KorbaGlobals* globals, MenuSystem* parent);
    ~STM_SecuritySetup() override;

protected:
    void Open() override;

private:
    void ProcessKeyboardPress(int index);
    void EnterSetSecurityPIN();
    void UpdateSecurityPIN();
    void UpdateLockedButtons(int mask);
    void Prompt(const char* text);
    void EnterCaption(const char* caption);

    PinKeypad mKeys;
    char mFirstEntry[PIN_DIGITS + 1] = {};
    int mVerified = 0;
    int mSetMode = 0;
    int mConfirmPending = 0;
};
