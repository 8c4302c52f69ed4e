/*
 * Keeps a table of money formats and converts between a format, its bare sign and a typed channel
 * name. The constructor fills the table through SetDefaultTypes, and lookups accept only indexes
 * below count. GetType builds on GetFormat, and ParseChannelName goes the other way, from text
 * with a number to a format and a value code. SafeCurrencyFormat stands apart from the table and
 * vets a stored format before use.
 */
#include "CurrencyTypes.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Commands.h"
#include "Credits.h"

// The order matters: a format's place here is its index after SetDefaultTypes, and entry 0 is also
// the fallback of SafeCurrencyFormat.
const char* const CurrencyTypes::DefCashSym[CURRENCY_DEFAULTS]
    = {"$%d", "%d\xA2", "DM%d", "%dFr", "\xA3%d", "%dP", "%dL", "%dDr", "%d\x06", "\x06%d"};

// Bound, not read, when the plug-in loads: a read here took the real root's
// file in every program linked with the operator menus, the tests at build
// time among them.
const FactoryConfig& KG_FactoryConfig = FactoryConfigObject();

CurrencyTypes::CurrencyTypes()
{
    SetDefaultTypes();
}

void CurrencyTypes::SetDefaultTypes()
{
    std::memset(formats, 0, sizeof formats);
    for (int i = 0; i < CURRENCY_DEFAULTS; ++i) std::snprintf(formats[i], CURRENCY_FORMAT_SIZE, "%s", DefCashSym[i]);
    count = CURRENCY_DEFAULTS;
}

int CurrencyTypes::GetIndex(const char* format) const
{
    if (!format) return -1;
    for (uint32_t i = 0; i < count; ++i)
        if (std::strcmp(formats[i], format) == 0) return static_cast<int>(i);
    return -1;
}

int CurrencyTypes::GetFormat(int index, char* out, int convert) const
{
    if (!out) return TK_FALSE;
    // A bad index still leaves a format that prints the bare amount, so out can be used even when
    // the answer is false.
    if (index < 0 || static_cast<uint32_t>(index) >= count) {
        std::strcpy(out, "%d");
        return TK_FALSE;
    }
    if (convert)
        Lib_GetUnicodeCT(formats[index], out);
    else
        std::strcpy(out, formats[index]);
    return TK_TRUE;
}

int CurrencyTypes::GetType(int index, char* out, int convert) const
{
    if (!out) return TK_FALSE;
    out[0] = 0;
    char format[CURRENCY_FORMAT_SIZE + 8];
    if (!GetFormat(index, format, convert)) {
        out[0] = 0;
        return TK_FALSE;
    }
    int o = 0;
    for (int i = 0; format[i]; ++i) {
        // Skips the percent sign together with the character after it, so "DM%d" gives "DM" and
        // "%dFr" gives "Fr". Blanks are dropped as well.
        if (format[i] == '%' && format[i + 1]) {
            ++i;
            continue;
        }
        if (format[i] != ' ') out[o++] = format[i];
    }
    out[o] = 0;
    return TK_TRUE;
}

int CurrencyTypes::GetUniCodeConv(const char* format, char* out) const
{
    return GetUnicodeCT(const_cast<char*>(format), out);
}

// Turns the first digit into "%d" and gathers all digits as the amount: "$25" gives the format
// "$%d" and the value 25 + 9 = 34. Text without digits is copied as it is, the value stays 0 and
// the answer is still true.
int CurrencyTypes::ParseChannelName(const char* text, char* format, int* value)
{
    if (format) format[0] = 0;
    if (value) *value = 0;
    if (!text || !format) return TK_FALSE;
    char number[PARSE_NAME_MAX + 1];
    int digits = 0, f = 0;
    bool marked = false;
    for (int i = 0; i < PARSE_NAME_MAX && text[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c)) {
            if (!marked) {
                format[f++] = '%';
                format[f++] = 'd';
                marked = true;
            }
            number[digits++] = static_cast<char>(c);
        } else {
            format[f++] = static_cast<char>(c);
        }
    }
    format[f] = 0;
    number[digits] = 0;
    if (value && digits) {
        // A number too long for an int is no coin of this machine.
        long units = std::strtol(number, nullptr, 10);
        // The count includes leading zeros. Ten digits or more become 0 units, so the value is 9;
        // nine digits plus the base still fit an int.
        if (digits > 9) units = 0;
        *value = static_cast<int>(units) + CHANNEL_VALUE_BASE;
    }
    return TK_TRUE;
}

int GetUnicodeCT(char* format, char* out)
{
    return Lib_GetUnicodeCT(format, out) ? TK_TRUE : TK_FALSE;
}

int DescIntToFloat(char* format, char* out, int decimals)
{
    return Lib_DescIntToFloat(format, out, decimals) ? TK_TRUE : TK_FALSE;
}

const char* SafeCurrencyFormat(const char* stored, int size)
{
    // The size is tested before the cast, which would turn a negative one into a huge length.
    if (size <= 0 || !Lib_MoneyFormatUsable(stored, static_cast<size_t>(size))) return CurrencyTypes::DefCashSym[0];
    return stored;
}
