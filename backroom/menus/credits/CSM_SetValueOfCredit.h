// The value of one credit and the machine's currency: six digit spinners
// (hundredths up to 9,999.99) and a button that steps through the currency
// list, past the two formats that only coins use.
#pragma once
#include "CurrencyTypes.h"
#include "MenuSystem.h"

constexpr int CREDIT_VALUE_DIGITS = 6;

// The digits of a value of credit, most significant first; a damaged value
// is taken at the nearest end of 0.00 .. 9,999.99.
void CreditValueDigits(float value, int* digits);
float CreditValueOf(const int* digits);

class CSM_SetValueOfCredit : public MenuSystem {
public:
    CSM_SetValueOfCredit(KorbaGlobals* globals, MenuSystem* parent);
    ~CSM_SetValueOfCredit() override;

    int ShownType() const { return mShownType; }

protected:
    void Open() override;

private:
    void UpdateCurrencyType();
    void UpdateCurrencyValue();
    void NextCurrencyType();
    void SetCurrencyType(int index);
    void SetCurrencyValue();
    Spinner* Digit(int d) const;

    CurrencyTypes mTypes;
    int mShownType = 0;
};
