// Money formats: the list from which the coin channels and the value of
// credit take their currency, with the conversions between the stored 8-bit
// formats, their display forms (character entities the text engine draws)
// and their signs. Every format holds one "%d" for the amount.
//
// Buffers: GetFormat and GetUniCodeConv write at most CURRENCY_FORMAT_SIZE
// + 8 bytes, GetType at most CURRENCY_FORMAT_SIZE + 8, ParseChannelName at
// most PARSE_NAME_MAX + 3.
#pragma once
#include <cstdint>

#include "FactoryConfig.h"

constexpr int CURRENCY_FORMATS = 30;
constexpr int CURRENCY_FORMAT_SIZE = 100;
constexpr int CURRENCY_DEFAULTS = 10;
constexpr int PARSE_NAME_MAX = 1024;
// A channel's value code is the number of whole units plus this.
constexpr int CHANNEL_VALUE_BASE = 9;

class CurrencyTypes {
public:
    CurrencyTypes();

    void SetDefaultTypes();
    int GetCnt() const { return static_cast<int>(count); }
    int GetIndex(const char* format) const;
    int GetFormat(int index, char* out, int convert) const;
    int GetType(int index, char* out, int convert) const;
    int GetUniCodeConv(const char* format, char* out) const;
    static int ParseChannelName(const char* text, char* format, int* value);

    static const char* const DefCashSym[CURRENCY_DEFAULTS];

private:
    char formats[CURRENCY_FORMATS][CURRENCY_FORMAT_SIZE];
    uint32_t count;
};

int GetUnicodeCT(char* format, char* out);
int DescIntToFloat(char* format, char* out, int decimals);

// The money format the settings image holds for display, when it is one a
// printf may take: exactly one "%d" and no other conversion ("%%" is
// text) and ended within size bytes; otherwise the default dollar form.
// Never null.
const char* SafeCurrencyFormat(const char* stored, int size);

// The machine's coin defaults and coin-lockout threshold, from the
// installation's factory configuration.
extern const FactoryConfig& KG_FactoryConfig;
