#include "CreditCardMenu.h"

#include <cstdio>
#include <cstring>

#include "RootSubMenus.h"
#include "Dialogs.h"
#include "NVRAMImage.h"
#include "World.h"
#include "cabkit.h"
#include "kglob.h"
#include "tenderkit.h"

const char CCM_CreditCardSetup::KBCharCode[49] = "!&',-./:;@_~1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ";

namespace {

RootSubMenuRegistrar<CreditCardMenu> s_Registered(OperatorRoot::Backroom, MENU_CREDITCARD);

constexpr const char* CREDITCARD_DIR = "../backroom/cats/creditcard/";
constexpr const char* FRAME_LAYOUT = "creditcard.layout";
constexpr const char* MAIN_LAYOUT = "creditcard.main.layout";
constexpr const char* SETUP_LAYOUT = "creditcard.creditcardsetup.layout";
constexpr const char* TEST_LAYOUT = "creditcard.creditcardtest.layout";

constexpr int FRAME_BACK = 2200;
constexpr int FIRST_MAIN_BUTTON = 2200;

constexpr int PROMPT = 4312;
constexpr int VALUE = 4313;
const TypedKeyboard KEYBOARD{4400, CCM_CreditCardSetup::KBCharCode, 48, 50, 49};
constexpr int DONE = 4500;
constexpr int HELP = 4501;
constexpr int CURSOR_TIMER = 4900;
constexpr int LOGIN_ITEM = 1;

constexpr int DIALIN_TITLE = 4000;
constexpr int TEST_BUSY_A = 3102;
constexpr int TEST_BUSY_B = 3103;

struct SetupItem {
    char* field;
    const char* prompt;
    int shownIn;
    bool secret;
};
const SetupItem SETUP_ITEMS[CCM_CreditCardSetup::ITEMS] = {
    {NVRAMData.CCISPPhone, "Enter ISP Phone #", 4301, false},
    {NVRAMData.CCISPLogin, "Enter ISP Login", 4303, false},
    {NVRAMData.CCISPPassword, "Enter ISP Password", 4305, true},
    {NVRAMData.CCMerchantLogin, "Enter Credit Card Login", 4307, false},
    {NVRAMData.CCMerchantPassword, "Enter Credit Card Password", 4309, true},
};
constexpr size_t FIELD_SIZE = sizeof NVRAMData.CCISPPhone;

const char* const HELP_TEXT
    = "|ISP Phone # - Enter the phone number supplied to you by a Orvel-approved Internet Service Provider "
      "(ISP).\n\nISP Login - Enter the Internet login supplied to you by a Orvel-approved Internet Service Provider "
      "(ISP).\n\nISP Password - Enter the password supplied to you by a Orvel-approved Internet Service Provider "
      "(ISP).\n\nCredit Card Login - Enter the login supplied to you by a Orvel-approved credit card processor.  This "
      "is different from your ISP login.\n\nCredit Card Password - Enter the password supplied to you by a "
      "Orvel-approved credit card processor.  This is different from your ISP password.";

bool Load(MenuSystem* screen, int layer, const char* file)
{
    if (screen->AppendLayout(layer, const_cast<char*>(CREDITCARD_DIR), const_cast<char*>(file))) return true;
    std::fprintf(stderr, "operator menu: %s%s cannot be loaded\n", CREDITCARD_DIR, file);
    return false;
}

// A stored field as a text (the field need not be ended).
void ReadField(const char* field, char* out)
{
    CopyText(out, FIELD_SIZE, field);
}

} // namespace

CreditCardMenu::CreditCardMenu(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void CreditCardMenu::Open()
{
    MenuSystem::Open();
    Load(this, LAYER_CATEGORY, FRAME_LAYOUT);
}

CreditCardMenu::~CreditCardMenu()
{
    RemoveLayout(LAYER_CATEGORY);
}

int CreditCardMenu::Run()
{
    return RunSubMenus();
}

MenuSystem* CreditCardMenu::StartupSubMenu(int id)
{
    switch (id) {
    case MENU_MAIN:
        return OpenMenu<CCM_Main>(mGlobals, this);
    case CREDITCARD_SETUP:
        return OpenMenu<CCM_CreditCardSetup>(mGlobals, this);
    case CREDITCARD_DIALIN:
        return OpenMenu<CCM_DialInSetup>(mGlobals, this);
    case CREDITCARD_TEST:
        return OpenMenu<CCM_CreditCardTest>(mGlobals, this);
    default:
        SetExit(0, 0);
        return nullptr;
    }
}

int CreditCardMenu::ProcessCommand(int layer, int ctrlId, int command)
{
    if (layer == LAYER_CATEGORY && command == CMD_CLICK_LEFT && ctrlId == FRAME_BACK) {
        SetExit(TK_TRUE, MENU_MAIN);
        if (mSubMenu) SendCommand(mSubMenu, CMD_EXIT_ALL);
        return TK_TRUE;
    }
    return MenuSystem::ProcessCommand(layer, ctrlId, command);
}

CCM_Main::CCM_Main(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void CCM_Main::Open()
{
    MenuSystem::Open();
    Load(this, LAYER_SCREEN, MAIN_LAYOUT);
}

CCM_Main::~CCM_Main()
{
    RemoveLayout(LAYER_SCREEN);
}

int CCM_Main::ProcessCommand(int layer, int ctrlId, int command)
{
    if (layer == LAYER_SCREEN && command == CMD_CLICK_LEFT && ctrlId >= FIRST_MAIN_BUTTON
        && ctrlId <= FIRST_MAIN_BUTTON + 2) {
        SetExit(TK_TRUE, CREDITCARD_SETUP + ctrlId - FIRST_MAIN_BUTTON);
        return TK_TRUE;
    }
    return MenuSystem::ProcessCommand(layer, ctrlId, command);
}

CCM_CreditCardSetup::CCM_CreditCardSetup(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void CCM_CreditCardSetup::Open()
{
    MenuSystem::Open();
    if (!Load(this, LAYER_SCREEN, SETUP_LAYOUT)) SetExit(TK_TRUE, MENU_MAIN);
}

CCM_CreditCardSetup::~CCM_CreditCardSetup()
{
    RemoveLayout(LAYER_SCREEN);
}

void CCM_CreditCardSetup::ShowStored()
{
    for (const SetupItem& item : SETUP_ITEMS) {
        char stored[FIELD_SIZE];
        ReadField(item.field, stored);
        char text[6 * FIELD_SIZE];
        if (item.secret) {
            const size_t n = std::strlen(stored);
            std::memset(text, '*', n);
            text[n] = 0;
        } else {
            EscapeMarkup(stored, text, sizeof text);
        }
        WipeBytes(stored, sizeof stored);
        SetItemText(LAYER_SCREEN, item.shownIn, text, 2);
    }
}

void CCM_CreditCardSetup::ShowValue()
{
    char text[6 * FIELD_SIZE];
    mValue.Render(text, sizeof text, SETUP_ITEMS[mItem].secret, mCursor != 0);
    SetItemText(LAYER_SCREEN, VALUE, text, 4);
}

void CCM_CreditCardSetup::LoadDialUpItem(int item)
{
    if (item < 0 || item >= ITEMS) {
        SetExit(TK_TRUE, MENU_MAIN);
        return;
    }
    mItem = item;
    SetItemText(LAYER_SCREEN, PROMPT, SETUP_ITEMS[item].prompt, 4);
    char stored[FIELD_SIZE];
    ReadField(SETUP_ITEMS[item].field, stored);
    mValue.Load(stored);
    WipeBytes(stored, sizeof stored);
    ShowValue();
}

bool CCM_CreditCardSetup::SaveDialUpItem()
{
    const SetupItem& item = SETUP_ITEMS[mItem];
    if (mItem == LOGIN_ITEM && mValue.Text()[0]
        && strncmp(mValue.Text(), KGlob.DialIn.UserName, sizeof KGlob.DialIn.UserName - 1) == 0) {
        MessageBox(
            const_cast<char*>("Your Credit Card and RALVO ISP accounts cannot be the same!\n"), DIALOG_KIND_OK, 0);
        return false;
    }
    if (!(item.secret && mValue.Fresh())) CopyText(item.field, FIELD_SIZE, mValue.Text());
    ShowStored();
    return true;
}

void CCM_CreditCardSetup::Key(int k)
{
    if (KEYBOARD.Press(mValue, k)) {
        if (SaveDialUpItem()) LoadDialUpItem(mItem + 1);
        return;
    }
    ShowValue();
}

int CCM_CreditCardSetup::ProcessCommand(int layer, int ctrlId, int command)
{
    if (layer != LAYER_SCREEN) return MenuSystem::ProcessCommand(layer, ctrlId, command);
    if (command == CMD_CREATE && ctrlId == 0) {
        LoadDialUpItem(0);
        ShowStored();
        return TK_TRUE;
    }
    if (command == CMD_TIMER_TICK && ctrlId == CURSOR_TIMER) {
        mCursor = !mCursor;
        ShowValue();
        return TK_TRUE;
    }
    if (command == CMD_CLICK_LEFT) {
        if (KEYBOARD.KeyOf(ctrlId) >= 0) {
            Key(KEYBOARD.KeyOf(ctrlId));
            return TK_TRUE;
        }
        if (ctrlId == DONE) {
            SetExit(TK_TRUE, MENU_MAIN);
            return TK_TRUE;
        }
        if (ctrlId == HELP) {
            DialogBox(const_cast<char*>(HELP_TEXT), 2, DIALOG_KIND_OK);
            return TK_TRUE;
        }
    }
    return MenuSystem::ProcessCommand(layer, ctrlId, command);
}

CCM_DialInSetup::CCM_DialInSetup(KorbaGlobals* globals, MenuSystem* parent) : RVM_DN_DialInSetup(globals, parent)
{
}

int CCM_DialInSetup::ProcessCommand(int layer, int ctrlId, int command)
{
    if (command == CMD_UPDATE) {
        SetItemText(LAYER_SUBSCREEN, DIALIN_TITLE, "CREDIT CARD MENU:  Dial-In Setup", 4, TEXT_WHITE);
        ShowItem(LAYER_SUBSCREEN, DIALIN_TITLE, 0);
        return TK_TRUE;
    }
    const int handled = RVM_DN_DialInSetup::ProcessCommand(layer, ctrlId, command);
    // Once the base has filled its layer, the title goes on top.
    if (layer == LAYER_SUBSCREEN && command == CMD_CREATE && ctrlId == 0) SendCommand(this, CMD_UPDATE);
    return handled;
}

CCM_CreditCardTest::CCM_CreditCardTest(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void CCM_CreditCardTest::Open()
{
    MenuSystem::Open();
    if (!Load(this, LAYER_SCREEN, TEST_LAYOUT)) SetExit(TK_TRUE, MENU_MAIN);
}

CCM_CreditCardTest::~CCM_CreditCardTest()
{
    WipeBytes(mSwipe, sizeof mSwipe);
    RemoveLayout(LAYER_SCREEN);
}

int CCM_CreditCardTest::Run()
{
    if (mExit) return mExitCode;
    Reset();
    while (!mExit) {
        USBIO* board = mGlobals ? mGlobals->IOBoard : nullptr;
        if (board && board->FoundUSB() && board->CardSwipeWaiting) {
            board->GetCardSwipeData(0);
            // The reader's length is taken only as far as both buffers go.
            int length = board->CardSwipeLength;
            if (length < 0) length = 0;
            if (length > SWIPE_MAX) length = SWIPE_MAX;
            if (length > CAB_SWIPE_MAX) length = CAB_SWIPE_MAX;
            std::memcpy(mSwipe, board->CardSwipeData, static_cast<size_t>(length));
            mSwipe[length] = 0;
            mSwipeLength = length;
            WipeBytes(board->CardSwipeData, sizeof board->CardSwipeData);
            board->CardSwipeLength = 0;
            ShowItem(LAYER_SCREEN, TEST_BUSY_A, 0);
            ShowItem(LAYER_SCREEN, TEST_BUSY_B, 0);
            if (mGlobals->World) mGlobals->World->PlayMovie(1, 0, nullptr, 0);
            RunTransaction();
            ShowItem(LAYER_SCREEN, TEST_BUSY_A, 1);
            ShowItem(LAYER_SCREEN, TEST_BUSY_B, 1);
            mExit = TK_TRUE;
        } else if (mGlobals && mGlobals->World) {
            mGlobals->World->PlayMovie(1, 0, nullptr, 0);
        } else {
            break;
        }
    }
    return mExitCode;
}

void CCM_CreditCardTest::RunTransaction()
{
    CreditCardSystem* cards = CreditCardSystem::Instance();
    char login[FIELD_SIZE], password[FIELD_SIZE];
    ReadField(NVRAMData.CCMerchantLogin, login);
    ReadField(NVRAMData.CCMerchantPassword, password);
    char secret[1] = {};
    cards->SetMerchantUsername(login);
    cards->SetMerchantPassword(password);
    cards->SetMerchantSecret(secret);
    cards->SetTesting(true);
    WipeBytes(password, sizeof password);
    cards->ParseSwipe(nullptr, mSwipe);
    WipeBytes(mSwipe, sizeof mSwipe);
    mSwipeLength = 0;
    const int code = cards->ProcessTransaction(1);
    const char* text = cards->ErrorString(static_cast<ErrorCode>(code));
    char message[MESSAGE_TEXT_MAX + 1];
    if (text)
        CopyText(message, sizeof message, text);
    else
        std::snprintf(message, sizeof message, "%d - System Error. Contact Technical Support.", code);
    MessageBox(message, DIALOG_KIND_OK, 0);
}
