// The coin channels: per channel its currency, the coin's value, and how
// many coins give how many credits and meter pulses; factory defaults on
// request. The I/O board takes the new channels when the screen is left,
// and a channel left without coins, credits or pulses is cleared whole.
#pragma once
#include <cstddef>

#include "CurrencyTypes.h"
#include "MenuSystem.h"

constexpr int ALL_CHANNELS = 255;

// The money a channel's value code stands for, printed with a display
// format ("&#36;%d"): one decimal below one unit, whole units otherwise.
void ChannelValueText(char* out, size_t size, const char* displayFormat, int code);
// What leaving the screen does: the board's weights recomputed from the
// channels, then every channel not fully set up cleared.
void ReadyNewCoinIn();
// The factory's coin channels written into the settings image; false when
// the machine has no factory configuration.
bool SetFactoryCoinChannels();

class CSM_CoinIn : public MenuSystem {
public:
    CSM_CoinIn(KorbaGlobals* globals, MenuSystem* parent);
    ~CSM_CoinIn() override;
    int ProcessCommand(int layer, int ctrlId, int command) override;

protected:
    void Open() override;

private:
    void UpdateAllValues();
    void UpdateCurrencyTypes(int mask);
    void UpdateCurrencyValues(int mask);
    void UpdateCountSpinners(int mask, int offset, const uint8_t* values);
    void ChangeCurrencyType(int channel);
    void ChangeCurrencyValue(int channel);
    void ChangeCountValue(int channel, int offset, uint8_t* values);
    void SetDefaultSettings();
    Spinner* ChannelSpinner(int channel, int offset) const;

    CurrencyTypes mTypes;
    bool mOpened = false;
};
