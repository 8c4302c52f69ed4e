// The quick operator menu's access code (system menu screen 5, layer 3000):
// up to six digits 1..6, stored only with the store button.
#pragma once
#include <cstdint>

#include "MenuSystem.h"

class STM_SetQuickopPIN : public MenuSystem {
public:
    STM_SetQuickopPIN(KorbaGlobals* globals, MenuSystem* parent);
    ~STM_SetQuickopPIN() override;

    uint32_t Code() const { return mCode; }

protected:
    void Open() override;

private:
    void UpdateQuickopPIN();
    void AddDigitToQuickopPIN(int digit);
    void SetNewQuickopPIN();

    uint32_t mCode = 0;
    int mDigits = 0;
    int mFresh = -1;
    bool mLoaded = false;
};
