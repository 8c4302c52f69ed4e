// The PIN dialog of a locked screen (layer 9000): a keypad, one attempt.
// Modal: the screens beneath hear nothing while it runs, and it passes no
// navigation on.
#pragma once
#include "MenuSystem.h"
#include "Security.h"

class STM_SecurityEnterPIN : public MenuSystem {
public:
    explicit STM_SecurityEnterPIN(KorbaGlobals* globals);
    ~STM_SecurityEnterPIN() override;
    int ProcessCommand(int layer, int ctrlId, int command) override;
    int IsPINValid() const { return mValid; }

protected:
    void Open() override;

private:
    void UpdateSecurityPIN();

    ModalScope mModal;
    PinKeypad mKeys;
    int mValid = 0;
};
