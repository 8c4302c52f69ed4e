// The theft deterrent's keypad dialog (layer 9000). Arm mode sets a new PIN
// of 4 to 8 digits, entered twice, and the period in weeks after which the
// front end locks the machine unless it was re-armed; check mode asks the
// stored PIN once. The lock itself is the front end's.
#pragma once
#include "MenuSystem.h"
#include "Security.h"

class STM_TheftDeterrent : public MenuSystem {
public:
    // mode 0: arm; non-zero: check the stored PIN.
    STM_TheftDeterrent(KorbaGlobals* globals, int mode);
    ~STM_TheftDeterrent() override;
    int ProcessCommand(int layer, int ctrlId, int command) override;
    int IsPINValid() const { return mValid; }

    static const int CursorArm[9][3];
    static const int CursorCheck[9][3];

protected:
    void Open() override;

private:
    void UpdateTheftDetPIN();
    void ProcessKeyboardPress(int index);
    void EnterTheftDetPIN();
    void SetTheftDetWeek(int weeks);
    void UpdateWeekSelection(int show);
    void ChangeEnterPINText(const char* text);
    void EnableEnterButton(int on);
    void EnableSetButton(int on);
    void UpdateFlashingCursor(int tick);

    ModalScope mModal;
    PinKeypad mKeys{PinKeypad::MAX_DIGITS};
    char mFirstEntry[PinKeypad::MAX_DIGITS + 1] = {};
    int mConfirmPending = 0;
    int mValid = 0;
    int mMode;
    int mCursorBlink = -1;
};

// Runs the dialog: true when a new PIN was accepted (mode 0) or the stored
// PIN was entered (otherwise). False when the dialog cannot be shown.
int TheftDeterrent(int mode);
