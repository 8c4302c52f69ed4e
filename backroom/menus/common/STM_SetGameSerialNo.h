// The machine's serial number (system menu screen 3, layer 3000): its
// identity towards the tournament service, kept in the settings image and
// copied into the dial-in record, which is saved at once.
#pragma once
#include "MenuSystem.h"

constexpr int SERIAL_MAX = 15;

class STM_SetGameSerialNo : public MenuSystem {
public:
    STM_SetGameSerialNo(KorbaGlobals* globals, MenuSystem* parent);
    ~STM_SetGameSerialNo() override;

    static const char KBCharCode[39];

protected:
    void Open() override;

private:
    void UpdateSerialNumber();
    void AddCharacter(char c);
    void RemoveCharacter();
    void CancelSerialNumber();
    void EnterSerialNumber();
    void LoadStored();

    char mSerial[SERIAL_MAX + 1] = {};
    int mShowingStored = -1;
};
