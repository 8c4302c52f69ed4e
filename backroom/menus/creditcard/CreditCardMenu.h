// The card-reader category (root sub-menu 109, frame
// cats/creditcard/creditcard.layout on layer 2000): the dial-up account and
// merchant credentials of the card payments, the dialing options and a test
// transaction with a swiped card.
#pragma once
#include "CommonControls.h"
#include "DialInSetup.h"
#include "MenuSystem.h"
#include "TitledScreen.h"
#include "TypedEntry.h"

enum : int {
    CREDITCARD_SETUP = 101,
    CREDITCARD_DIALIN = 102,
    CREDITCARD_TEST = 103,
};

class CreditCardMenu : public MenuSystem {
public:
    CreditCardMenu(KorbaGlobals* globals, MenuSystem* parent);
    ~CreditCardMenu() override;
    int Run() override;

protected:
    void Open() override;
    MenuSystem* StartupSubMenu(int id) override;
};

class CCM_Main : public MenuSystem {
public:
    CCM_Main(KorbaGlobals* globals, MenuSystem* parent);
    ~CCM_Main() override;

protected:
    void Open() override;
};

// The card payments' accounts: ISP phone, login and password, merchant
// login and password, typed on the screen's keyboard.
class CCM_CreditCardSetup : public MenuSystem {
public:
    CCM_CreditCardSetup(KorbaGlobals* globals, MenuSystem* parent);
    ~CCM_CreditCardSetup() override;

    static const char KBCharCode[49];
    static constexpr int ITEMS = 5;
    static constexpr int VALUE_MAX = 39;

protected:
    void Open() override;

private:
    void LoadDialUpItem(int item);
    bool SaveDialUpItem();
    void ShowStored();
    void ShowValue();

    int mItem = 0;
    int mCursor = 0;
    TypedEntry mValue{VALUE_MAX};
};

class CCM_DialInSetup : public TitledScreen<RVM_DN_DialInSetup, LAYER_SUBSCREEN, DialInSetup::TITLE> {
public:
    CCM_DialInSetup(KorbaGlobals* globals, MenuSystem* parent);

protected:
    const char* Title() const override { return "CREDIT CARD MENU:  Dial-In Setup"; }
};

class CCM_CreditCardTest : public MenuSystem {
public:
    CCM_CreditCardTest(KorbaGlobals* globals, MenuSystem* parent);
    ~CCM_CreditCardTest() override;
    int Run() override;

    static constexpr int SWIPE_MAX = 256;

protected:
    void Open() override;

private:
    void RunTransaction();

    char mSwipe[SWIPE_MAX + 1] = {};
    int mSwipeLength = 0;
};
