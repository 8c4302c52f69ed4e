/*
 * Edits the value of one credit through six digit spinners and steps the machine's currency with a
 * button. On creation the stored value is split into digits by CreditValueDigits; a change of a
 * digit makes SetCurrencyValue read all six back and join them with CreditValueOf. The currency is
 * kept twice in NVRAMData, as an index and as a display format, and SetCurrencyType writes both
 * together. Changes are stored at once, so leaving the screen has nothing to save.
 */
#include "CSM_SetValueOfCredit.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "CreditsControls.h"
#include "CreditsMenu.h"
#include "NVRAMImage.h"

namespace {

using namespace CreditsSetValue;
constexpr int DIGIT_STEP = 10;
// The largest number six digits can hold, 9,999.99 counted in hundredths.
constexpr int MAX_HUNDREDTHS = 999999;
constexpr int TEXT_CENTRE = 4;

// The cent format and the euro sign placed first are coin formats only.
bool IsCoinOnlyFormat(int index)
{
    return index == 1 || index == 9;
}

} // namespace

void CreditValueDigits(float value, int* digits)
{
    // Adding 0.5 before the floor rounds to the nearest hundredth, so a float slightly below 0.29
    // still gives 29. A NaN fails both comparisons below and leaves n at 0.
    const double scaled = std::floor(static_cast<double>(value) * 100.0 + 0.5);
    long n = 0;
    if (scaled > MAX_HUNDREDTHS)
        n = MAX_HUNDREDTHS;
    else if (scaled > 0.0)
        n = static_cast<long>(scaled);
    // Filled from the last digit back: 25 hundredths puts 5 in digit 5, 2 in digit 4 and zeros
    // before them.
    for (int d = CREDIT_VALUE_DIGITS - 1; d >= 0; --d) {
        digits[d] = static_cast<int>(n % 10);
        n /= 10;
    }
}

float CreditValueOf(const int* digits)
{
    long v = 0;
    for (int d = 0; d < CREDIT_VALUE_DIGITS; ++d) {
        int digit = digits[d];
        // Each digit is limited by itself, so a bad one cannot carry into its neighbour. The
        // digits 0 0 0 1 0 5 make 105, that is 1.05.
        if (digit < 0) digit = 0;
        if (digit > 9) digit = 9;
        v = v * 10 + digit;
    }
    return static_cast<float>(v / 100.0);
}

CSM_SetValueOfCredit::CSM_SetValueOfCredit(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void CSM_SetValueOfCredit::Open()
{
    AddCommands({
        OnCommand(LAYER_SCREEN, CMD_CREATE, 0,
            [this] {
                UpdateCurrencyType();
                UpdateCurrencyValue();
            }),
        OnClick(LAYER_SCREEN, NEXT_CURRENCY, [this] { NextCurrencyType(); }),
        OnCommand(LAYER_SCREEN, CMD_SPINNER_CHANGE, FIRST_DIGIT, FIRST_DIGIT + DIGIT_STEP * (CREDIT_VALUE_DIGITS - 1),
            [this](int ctrlId) {
                // The registered range also spans the ids between the digits. 3333 is 30 past
                // FIRST_DIGIT and so digit 3; 3308 leaves a remainder of 5 and is reported as not
                // handled.
                if ((ctrlId - FIRST_DIGIT) % DIGIT_STEP) return TK_FALSE;
                SetCurrencyValue();
                return TK_TRUE;
            }),
    });
    MenuSystem::Open();
    if (!LoadCreditsLayout(*this, LAYER_SCREEN, LAYOUT)) SetExit(TK_TRUE, MENU_MAIN);
}

CSM_SetValueOfCredit::~CSM_SetValueOfCredit()
{
    RemoveLayout(LAYER_SCREEN);
}

Spinner* CSM_SetValueOfCredit::Digit(int d) const
{
    _LayoutItem* item = GetItem(LAYER_SCREEN, FIRST_DIGIT + DIGIT_STEP * d);
    return item ? dynamic_cast<Spinner*>(item->control) : nullptr;
}

void CSM_SetValueOfCredit::UpdateCurrencyType()
{
    const uint32_t count = static_cast<uint32_t>(mTypes.GetCnt());
    // An index past the end is set to the last currency in the settings too: with ten in the list,
    // 77 becomes 9. An empty list gives 0 rather than wrapping below zero.
    if (NVRAMData.CurrencyType >= count) NVRAMData.CurrencyType = count ? count - 1 : 0;
    char sign[CURRENCY_FORMAT_SIZE + 8];
    mTypes.GetType(static_cast<int>(NVRAMData.CurrencyType), sign, 1);
    SetItemText(LAYER_SCREEN, SIGN_TEXT, sign, TEXT_CENTRE);
}

void CSM_SetValueOfCredit::UpdateCurrencyValue()
{
    int digits[CREDIT_VALUE_DIGITS];
    CreditValueDigits(NVRAMData.ValueOfCredit, digits);
    for (int d = 0; d < CREDIT_VALUE_DIGITS; ++d)
        if (Spinner* s = Digit(d)) s->SetValue(digits[d]);
}

void CSM_SetValueOfCredit::NextCurrencyType()
{
    // Steps from mShownType, which starts at 0, and not from the stored type, so the first touch
    // gives 2 whatever was stored. From 8 it passes 9, wraps and stops at 0. The guard bounds the
    // search.
    int index = mShownType + 1;
    for (int guard = 0; guard <= mTypes.GetCnt(); ++guard) {
        if (index >= mTypes.GetCnt()) index = 0;
        if (!IsCoinOnlyFormat(index)) break;
        ++index;
    }
    mShownType = index;
    SetCurrencyType(index);
}

void CSM_SetValueOfCredit::SetCurrencyType(int index)
{
    NVRAMData.CurrencyType = static_cast<uint32_t>(index);
    char format[CURRENCY_FORMAT_SIZE + 8];
    mTypes.GetFormat(index, format, 1);
    // The cleared field and the copy limited to one byte less keep the format terminated and free
    // of an earlier one's tail.
    std::memset(NVRAMData.CurrencyFormat, 0, sizeof NVRAMData.CurrencyFormat);
    std::memcpy(NVRAMData.CurrencyFormat, format, strnlen(format, sizeof NVRAMData.CurrencyFormat - 1));
    UpdateCurrencyType();
}

void CSM_SetValueOfCredit::SetCurrencyValue()
{
    int digits[CREDIT_VALUE_DIGITS];
    for (int d = 0; d < CREDIT_VALUE_DIGITS; ++d) {
        Spinner* s = Digit(d);
        // A digit without a spinner counts as 0.
        digits[d] = s ? s->GetValue() : 0;
    }
    NVRAMData.ValueOfCredit = CreditValueOf(digits);
}
