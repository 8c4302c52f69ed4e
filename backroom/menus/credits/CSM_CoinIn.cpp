/*
 * Shows and edits the coin channels directly in NVRAMData, with no working copy, so a change takes
 * effect as soon as it is made. ProcessCommand turns a control id into a channel and a field; the
 * Change methods read the spinner or step the format, store the result and call an Update method
 * to redraw. UpdateCurrencyTypes also writes: it replaces a stored format that the currency list
 * does not know. Half-finished channels may stand while the screen is up, because ReadyNewCoinIn,
 * run by the destructor, is what clears them.
 */
#include "CSM_CoinIn.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "CreditsControls.h"
#include "CreditsMenu.h"
#include "Dialogs.h"
#include "FactoryConfig.h"
#include "NVRAMImage.h"
#include "Security.h"
#include "cabkit.h"

namespace {

constexpr int CHANNEL_STEP = 100;
constexpr int CURRENCY_BUTTON = 2, VALUE = 5, COINS = 9, CREDITS = 13, PULSES = 17;
// 3302 - 2 gives 3300, so a field of channel n has the id 3300 + 100 n + offset: the credits of
// channel 1 are control 3413.
constexpr int FIRST_CHANNEL = CreditsCoinIn::FIRST_CURRENCY_BUTTON - CURRENCY_BUTTON;
using CreditsCoinIn::FACTORY_DEFAULTS;
constexpr int CHANNEL_FORMAT_SIZE = sizeof NVRAMData.ChannelCurrencyType[0];

// A channel's stored format as a text: the field need not hold its NUL.
void ChannelFormat(int channel, char* out)
{
    // The caller's buffer needs CHANNEL_FORMAT_SIZE + 1 bytes: a field used to its last byte is
    // copied whole and the NUL goes behind it.
    std::memcpy(out, NVRAMData.ChannelCurrencyType[channel], CHANNEL_FORMAT_SIZE);
    out[CHANNEL_FORMAT_SIZE] = 0;
}

// At most seven characters and the NUL.
void StoreChannelFormat(int channel, const char* format)
{
    char* field = NVRAMData.ChannelCurrencyType[channel];
    // Zeroing the whole field first removes the tail of a longer earlier format and supplies the
    // NUL, since the copy stops at least one byte short of the end.
    std::memset(field, 0, CHANNEL_FORMAT_SIZE);
    std::memcpy(field, format, strnlen(format, CHANNEL_FORMAT_SIZE - 1));
}

void ClearChannel(int channel)
{
    std::memset(NVRAMData.ChannelCurrencyType[channel], 0, CHANNEL_FORMAT_SIZE);
    NVRAMData.ChannelCurrencyValue[channel] = 0;
    NVRAMData.ChannelCoins[channel] = 0;
    NVRAMData.ChannelCredits[channel] = 0;
    NVRAMData.ChannelMeterPulses[channel] = 0;
}

// Every offset other than COINS and CREDITS yields the meter pulses, so the offset has to be
// checked before the call, as ProcessCommand does.
uint8_t* CountField(int offset)
{
    if (offset == COINS) return NVRAMData.ChannelCoins;
    if (offset == CREDITS) return NVRAMData.ChannelCredits;
    return NVRAMData.ChannelMeterPulses;
}

} // namespace

void ChannelValueText(char* out, size_t size, const char* displayFormat, int code)
{
    // With a base of 9, codes 0 to 9 are tenths and higher codes whole units: 5 gives 0.5, 10
    // gives 1 and 34 gives 25.
    const double amount = code < CHANNEL_VALUE_BASE + 1 ? code / 10.0 : code - CHANNEL_VALUE_BASE;
    char format[CURRENCY_FORMAT_SIZE + 16];
    std::snprintf(format, sizeof format, "%s", SafeCurrencyFormat(displayFormat, CURRENCY_FORMAT_SIZE + 8));
    // Zero takes the whole-unit branch and prints as 0, not 0.0. For a fraction the format is
    // rewritten first, because a double must not be passed to a %d conversion.
    if (amount > 0.0 && amount < 1.0) {
        char decimal[sizeof format + 16];
        DescIntToFloat(format, decimal, 1);
        std::snprintf(out, size, decimal, amount);
    } else {
        std::snprintf(out, size, format, static_cast<int>(amount));
    }
}

void ReadyNewCoinIn()
{
    SetupCreditPulseWeights();
    // One zero among coins, credits and pulses is enough: a channel with 2 coins, 0 credits and 3
    // pulses loses its currency and value as well. A value code of 0 alone does not clear a
    // channel.
    for (int c = 0; c < NVRAM_COIN_CHANNELS; ++c)
        if (!NVRAMData.ChannelCoins[c] || !NVRAMData.ChannelCredits[c] || !NVRAMData.ChannelMeterPulses[c])
            ClearChannel(c);
}

bool SetFactoryCoinChannels()
{
    bool any = false;
    for (int c = 0; c < NVRAM_COIN_CHANNELS; ++c) {
        char name[FACTORY_COIN_DESC + 8] = {};
        int coins = 0, credits = 0, pulses = 0;
        // A channel without factory defaults keeps what it holds; the result is true as soon as
        // one channel had some.
        if (!KG_FactoryConfig.GetChannelDefaults(c, name, &coins, &credits, &pulses)) continue;
        any = true;
        // The description is read whole and as the factory re-initialisation
        // reads it, so that both store the same format and value code (a
        // quarter reads 25 cents everywhere, "$1.00" one dollar); the name
        // handed out above stops one character short of an 8-character
        // description, whose last character may be the currency sign.
        char format[CHANNEL_FORMAT_SIZE] = {};
        // The empty format and the zero code are what gets stored when the description yields no
        // coin, so the channel's old currency and value do not survive beside the new counts.
        uint16_t code = 0;
        CoinDescriptionToValue(KG_FactoryConfig.Channels[c].Description, format, &code);
        StoreChannelFormat(c, format);
        NVRAMData.ChannelCurrencyValue[c] = code;
        NVRAMData.ChannelCoins[c] = static_cast<uint8_t>(coins);
        NVRAMData.ChannelCredits[c] = static_cast<uint8_t>(credits);
        NVRAMData.ChannelMeterPulses[c] = static_cast<uint8_t>(pulses);
    }
    return any;
}

CSM_CoinIn::CSM_CoinIn(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void CSM_CoinIn::Open()
{
    MenuSystem::Open();
    // The lock is tested before mOpened is set, so a screen refused here is destroyed without
    // recomputing the weights or clearing channels.
    if (SecurityIsLocked(SECURE_COIN_IN)) {
        SetExit(TK_TRUE, MENU_MAIN);
        return;
    }
    mOpened = true;
    if (!LoadCreditsLayout(*this, LAYER_SCREEN, CreditsCoinIn::LAYOUT)) SetExit(TK_TRUE, MENU_MAIN);
}

CSM_CoinIn::~CSM_CoinIn()
{
    if (!mOpened) return;
    ReadyNewCoinIn();
    RemoveLayout(LAYER_SCREEN);
}

int CSM_CoinIn::ProcessCommand(int layer, int ctrlId, int command)
{
    if (command == CMD_SHOW_HELP) {
        MessageBox(const_cast<char*>("Help Me!!"), 0, 0);
        return TK_TRUE;
    }
    if (layer != LAYER_SCREEN) return MenuSystem::ProcessCommand(layer, ctrlId, command);
    if (command == CMD_CREATE && ctrlId == 0) {
        UpdateAllValues();
        return TK_TRUE;
    }
    // Id 3605 is 305 past the base: channel 3, offset 5, its value. Ids below the base give
    // meaningless results, which onChannel rejects. FACTORY_DEFAULTS, 3950, falls on offset 50,
    // which is no channel field, so the two cannot be confused.
    const int channel = (ctrlId - FIRST_CHANNEL) / CHANNEL_STEP;
    const int offset = (ctrlId - FIRST_CHANNEL) % CHANNEL_STEP;
    const bool onChannel = ctrlId >= FIRST_CHANNEL && channel < NVRAM_COIN_CHANNELS;
    if (command == CMD_CLICK_LEFT) {
        if (onChannel && offset == CURRENCY_BUTTON) {
            ChangeCurrencyType(channel);
            return TK_TRUE;
        }
        if (ctrlId == FACTORY_DEFAULTS) {
            SetDefaultSettings();
            return TK_TRUE;
        }
    }
    if (command == CMD_SPINNER_CHANGE && onChannel) {
        if (offset == VALUE) {
            ChangeCurrencyValue(channel);
            return TK_TRUE;
        }
        if (offset == COINS || offset == CREDITS || offset == PULSES) {
            ChangeCountValue(channel, offset, CountField(offset));
            return TK_TRUE;
        }
    }
    return MenuSystem::ProcessCommand(layer, ctrlId, command);
}

Spinner* CSM_CoinIn::ChannelSpinner(int channel, int offset) const
{
    _LayoutItem* item = GetItem(LAYER_SCREEN, FIRST_CHANNEL + CHANNEL_STEP * channel + offset);
    return item ? dynamic_cast<Spinner*>(item->control) : nullptr;
}

void CSM_CoinIn::UpdateAllValues()
{
    UpdateCurrencyTypes(ALL_CHANNELS);
    UpdateCurrencyValues(ALL_CHANNELS);
    UpdateCountSpinners(ALL_CHANNELS, COINS, NVRAMData.ChannelCoins);
    UpdateCountSpinners(ALL_CHANNELS, CREDITS, NVRAMData.ChannelCredits);
    UpdateCountSpinners(ALL_CHANNELS, PULSES, NVRAMData.ChannelMeterPulses);
}

void CSM_CoinIn::UpdateCurrencyTypes(int mask)
{
    for (int c = 0; c < NVRAM_COIN_CHANNELS; ++c) {
        if (!(mask & (1 << c))) continue;
        Spinner* spinner = ChannelSpinner(c, VALUE);
        if (!spinner) continue;
        char stored[CHANNEL_FORMAT_SIZE + 1];
        ChannelFormat(c, stored);
        int index = mTypes.GetIndex(stored);
        if (index < 0) {
            char fallback[CURRENCY_FORMAT_SIZE + 8];
            // The replacement goes into the settings as well as onto the screen, so that the
            // stored format and the one displayed agree; the value code is kept.
            mTypes.GetFormat(0, fallback, 0);
            StoreChannelFormat(c, fallback);
            index = 0;
        }
        char display[CURRENCY_FORMAT_SIZE + 8];
        mTypes.GetFormat(index, display, 1);
        char text[CURRENCY_FORMAT_SIZE + 64];
        ChannelValueText(text, sizeof text, display, NVRAMData.ChannelCurrencyValue[c]);
        // The spinner prints the text as it stands: a '%' of the money text
        // must not be taken for a conversion.
        std::string plain;
        for (const char* p = text; *p; ++p) plain += *p == '%' ? std::string("%%") : std::string(1, *p);
        spinner->SetValueString(&plain[0]);
    }
}

void CSM_CoinIn::UpdateCurrencyValues(int mask)
{
    for (int c = 0; c < NVRAM_COIN_CHANNELS; ++c)
        if (mask & (1 << c))
            if (Spinner* spinner = ChannelSpinner(c, VALUE)) spinner->SetValue(NVRAMData.ChannelCurrencyValue[c]);
}

void CSM_CoinIn::UpdateCountSpinners(int mask, int offset, const uint8_t* values)
{
    for (int c = 0; c < NVRAM_COIN_CHANNELS; ++c) {
        if (!(mask & (1 << c))) continue;
        Spinner* spinner = ChannelSpinner(c, offset);
        if (!spinner) continue;
        // The spinner's string is its print format: a zero count reads N/A, and the string has to
        // be set again whenever a count moves to or from zero.
        spinner->SetValueString(const_cast<char*>(values[c] ? "%d" : "N/A"));
        spinner->SetValue(values[c]);
    }
}

void CSM_CoinIn::ChangeCurrencyType(int channel)
{
    char stored[CHANNEL_FORMAT_SIZE + 1];
    ChannelFormat(channel, stored);
    int next = mTypes.GetIndex(stored) + 1;
    // An unknown format has a negative index, so stepping from it lands on the first format, as
    // does stepping past the last.
    if (next <= 0 || next >= mTypes.GetCnt()) next = 0;
    char format[CURRENCY_FORMAT_SIZE + 8];
    mTypes.GetFormat(next, format, 0);
    StoreChannelFormat(channel, format);
    UpdateCurrencyTypes(ALL_CHANNELS);
}

void CSM_CoinIn::ChangeCurrencyValue(int channel)
{
    Spinner* spinner = ChannelSpinner(channel, VALUE);
    if (!spinner) return;
    int value = spinner->GetValue();
    if (value < 0) value = 0;
    if (value > 0xFFFF) value = 0xFFFF;
    NVRAMData.ChannelCurrencyValue[channel] = static_cast<uint16_t>(value);
    // The amount is part of the spinner's text, so a new value needs the text rebuilt;
    // UpdateCurrencyValues would set just the number.
    UpdateCurrencyTypes(ALL_CHANNELS);
}

void CSM_CoinIn::ChangeCountValue(int channel, int offset, uint8_t* values)
{
    Spinner* spinner = ChannelSpinner(channel, offset);
    if (!spinner) return;
    int value = spinner->GetValue();
    if (value < 0) value = 0;
    // The limit comes before the cast: 256 cut to eight bits would become 0, and the channel would
    // be cleared on leaving.
    if (value > 0xFF) value = 0xFF;
    values[channel] = static_cast<uint8_t>(value);
    UpdateCountSpinners(1 << channel, offset, values);
}

void CSM_CoinIn::SetDefaultSettings()
{
    // When no channel has factory defaults nothing is written here, and the redraw shows the
    // channels as they were.
    SetFactoryCoinChannels();
    UpdateAllValues();
}
