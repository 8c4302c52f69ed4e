/*
 * Runs the operator's card-reader category as a frame that opens one screen at a time. A screen
 * ends by passing the id of the next one to SetExit, and the frame's StartupSubMenu turns such an
 * id into a screen object. The accounts typed on the setup screen go straight into NVRAMData,
 * where the test screen reads them for its sale. Screens that load a layout here add their command
 * rows first, and their destructors remove that layout again.
 */
#include "CreditCardMenu.h"

#include <cstdio>
#include <cstring>

#include "RootSubMenus.h"
#include "Dialogs.h"
#include "CreditCardControls.h"
#include "NVRAMImage.h"
#include "TypedEntryKeys.h"
#include "World.h"
#include "cabkit.h"
#include "kglob.h"
#include "tenderkit.h"

// The position of a character is the offset of its key from FIRST_KEY: 4400 types the exclamation
// mark, 4412 the 1 and 4422 the A. The 48 characters and the NUL fill the array, so a change here
// must go with the layout and with KEYBOARD.
const char CCM_CreditCardSetup::KBCharCode[49] = "!&',-./:;@_~1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ";

namespace {

RootSubMenuRegistrar<CreditCardMenu> s_Registered(OperatorRoot::Backroom, MENU_CREDITCARD);

constexpr const char* CREDITCARD_DIR = "../backroom/cats/creditcard/";

// After the 48 character keys come delete at offset 48, blank at 49 and enter at 50, which makes
// enter control 4450.
const TypedKeyboard KEYBOARD{CreditCardSetup::FIRST_KEY, CCM_CreditCardSetup::KBCharCode, 48, 50, 49};
// Index of the ISP login in SETUP_ITEMS; it has to move along if the table is reordered.
constexpr int LOGIN_ITEM = 1;

// One stored account text. The field points into NVRAMData itself, so writing through it changes
// the settings; a secret item is drawn as stars.
struct SetupItem {
    char* field;
    const char* prompt;
    int shownIn;
    bool secret;
};
// The row order is the order in which the operator is led through the items. The shown controls
// are every second id, 4301, 4303 and so on to 4309.
const SetupItem SETUP_ITEMS[CCM_CreditCardSetup::ITEMS] = {
    {NVRAMData.CCISPPhone, "Enter ISP Phone #", CreditCardSetup::FIRST_ITEM, false},
    {NVRAMData.CCISPLogin, "Enter ISP Login", CreditCardSetup::FIRST_ITEM + 2, false},
    {NVRAMData.CCISPPassword, "Enter ISP Password", CreditCardSetup::FIRST_ITEM + 4, true},
    {NVRAMData.CCMerchantLogin, "Enter Credit Card Login", CreditCardSetup::FIRST_ITEM + 6, false},
    {NVRAMData.CCMerchantPassword, "Enter Credit Card Password", CreditCardSetup::LAST_ITEM, true},
};
// Taken from the phone field but used for all five, so none of the other fields may be smaller.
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
    return LoadMenuLayout(*screen, layer, CREDITCARD_DIR, file);
}

// A stored field as a text (the field need not be ended).
void ReadField(const char* field, char* out)
{
    // The size limit ends the copy even where the field has no NUL; out must have room for
    // FIELD_SIZE bytes.
    CopyText(out, FIELD_SIZE, field);
}

} // namespace

CreditCardMenu::CreditCardMenu(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void CreditCardMenu::Open()
{
    AddCommands({OnLeaveCategory(CreditCardFrame::BACK)});
    MenuSystem::Open();
    Load(this, LAYER_CATEGORY, CreditCardFrame::LAYOUT);
}

CreditCardMenu::~CreditCardMenu()
{
    RemoveLayout(LAYER_CATEGORY);
}

int CreditCardMenu::Run()
{
    return RunSubMenus();
}

// An id that is not listed opens nothing and ends the category itself.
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

CCM_Main::CCM_Main(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void CCM_Main::Open()
{
    // Button ids and screen ids run in the same order, so the offset carries over: TEST, 2202,
    // becomes 101 + 2 = 103. Both lists must stay consecutive.
    AddCommands({OnClick(LAYER_SCREEN, CreditCardMain::SETUP, CreditCardMain::TEST,
        [this](int ctrlId) { SetExit(TK_TRUE, CREDITCARD_SETUP + ctrlId - CreditCardMain::SETUP); })});
    MenuSystem::Open();
    Load(this, LAYER_SCREEN, CreditCardMain::LAYOUT);
}

CCM_Main::~CCM_Main()
{
    RemoveLayout(LAYER_SCREEN);
}

CCM_CreditCardSetup::CCM_CreditCardSetup(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void CCM_CreditCardSetup::Open()
{
    AddCommands({
        OnCommand(LAYER_SCREEN, CMD_CREATE, 0,
            [this] {
                LoadDialUpItem(0);
                ShowStored();
            }),
        CursorBlinkRow(LAYER_SCREEN, CreditCardSetup::CURSOR_TIMER, mCursor, [this] { ShowValue(); }),
        TypedKeysRow(
            LAYER_SCREEN, KEYBOARD, mValue,
            [this] {
                // A refused value keeps the operator on the same item. After the last item, index
                // 4, the next load gets 5 and leaves the screen.
                if (SaveDialUpItem()) LoadDialUpItem(mItem + 1);
            },
            [this] { ShowValue(); }),
        OnClick(LAYER_SCREEN, CreditCardSetup::DONE, [this] { SetExit(TK_TRUE, MENU_MAIN); }),
        OnClick(
            LAYER_SCREEN, CreditCardSetup::HELP, [] { DialogBox(const_cast<char*>(HELP_TEXT), 2, DIALOG_KIND_OK); }),
    });
    MenuSystem::Open();
    if (!Load(this, LAYER_SCREEN, CreditCardSetup::LAYOUT)) SetExit(TK_TRUE, MENU_MAIN);
}

CCM_CreditCardSetup::~CCM_CreditCardSetup()
{
    RemoveLayout(LAYER_SCREEN);
}

// Redraws the five stored rows from the settings, not from the value being typed, so a row changes
// only once its item has been saved.
void CCM_CreditCardSetup::ShowStored()
{
    for (const SetupItem& item : SETUP_ITEMS) {
        char stored[FIELD_SIZE];
        ReadField(item.field, stored);
        // Six bytes for each stored one, since escaping can turn a single character into several.
        char text[6 * FIELD_SIZE];
        if (item.secret) {
            const size_t n = std::strlen(stored);
            std::memset(text, '*', n);
            text[n] = 0;
        } else {
            EscapeMarkup(stored, text, sizeof text);
        }
        // The plain copy may be a password, so it is cleared before the next row reuses the stack.
        WipeBytes(stored, sizeof stored);
        SetItemText(LAYER_SCREEN, item.shownIn, text, 2);
    }
}

void CCM_CreditCardSetup::ShowValue()
{
    char text[6 * FIELD_SIZE];
    mValue.Render(text, sizeof text, SETUP_ITEMS[mItem].secret, mCursor != 0);
    SetItemText(LAYER_SCREEN, CreditCardSetup::VALUE, text, 4);
}

// An index outside the table is the regular way out after the last item. Otherwise the stored text
// is loaded as the starting value, which the first typed key replaces.
void CCM_CreditCardSetup::LoadDialUpItem(int item)
{
    if (item < 0 || item >= ITEMS) {
        SetExit(TK_TRUE, MENU_MAIN);
        return;
    }
    mItem = item;
    SetItemText(LAYER_SCREEN, CreditCardSetup::PROMPT, SETUP_ITEMS[item].prompt, 4);
    char stored[FIELD_SIZE];
    ReadField(SETUP_ITEMS[item].field, stored);
    mValue.Load(stored);
    WipeBytes(stored, sizeof stored);
    ShowValue();
}

// Returns false only when the ISP login equals the tournament's dial-up login; nothing is written
// then, and the check itself tells the operator why.
bool CCM_CreditCardSetup::SaveDialUpItem()
{
    const SetupItem& item = SETUP_ITEMS[mItem];
    if (mItem == LOGIN_ITEM
        && !LoginDiffersFromOtherAccount(mValue, KGlob.DialIn.UserName, sizeof KGlob.DialIn.UserName))
        return false;
    // A secret item whose value is still fresh is not written back, yet the step counts as done
    // and the form moves on.
    if (!(item.secret && mValue.Fresh())) CopyText(item.field, FIELD_SIZE, mValue.Text());
    ShowStored();
    return true;
}

CCM_DialInSetup::CCM_DialInSetup(KorbaGlobals* globals, MenuSystem* parent) : TitledScreen(globals, parent)
{
}

CCM_CreditCardTest::CCM_CreditCardTest(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void CCM_CreditCardTest::Open()
{
    MenuSystem::Open();
    if (!Load(this, LAYER_SCREEN, CreditCardTest::LAYOUT)) SetExit(TK_TRUE, MENU_MAIN);
}

CCM_CreditCardTest::~CCM_CreditCardTest()
{
    WipeBytes(mSwipe, sizeof mSwipe);
    RemoveLayout(LAYER_SCREEN);
}

// Waits for one swipe, makes one sale with it and ends. Passes without a swipe play the world's
// movie to keep the screen alive; with no world the loop stops instead of spinning.
int CCM_CreditCardTest::Run()
{
    // Open may already have asked to leave because the layout failed to load; that exit code is
    // passed on untouched.
    if (mExit) return mExitCode;
    Reset();
    while (!mExit) {
        USBIO* board = mGlobals ? mGlobals->IOBoard : nullptr;
        if (board && board->FoundUSB() && board->CardSwipeWaiting) {
            board->GetCardSwipeData(0);
            // The reader's length is taken only as far as both buffers go.
            int length = board->CardSwipeLength;
            // A negative length would turn into a huge size_t in the copy. The two upper limits
            // guard the destination and the source, and the spare byte of mSwipe takes the NUL, at
            // index 256 at the furthest.
            if (length < 0) length = 0;
            if (length > SWIPE_MAX) length = SWIPE_MAX;
            if (length > CAB_SWIPE_MAX) length = CAB_SWIPE_MAX;
            std::memcpy(mSwipe, board->CardSwipeData, static_cast<size_t>(length));
            mSwipe[length] = 0;
            mSwipeLength = length;
            // The board's copy of the card data is cleared as soon as it has been taken over,
            // before the sale starts.
            WipeBytes(board->CardSwipeData, sizeof board->CardSwipeData);
            board->CardSwipeLength = 0;
            ShowItem(LAYER_SCREEN, CreditCardTest::BUSY_A, 0);
            ShowItem(LAYER_SCREEN, CreditCardTest::BUSY_B, 0);
            // RunTransaction holds up this loop until it returns, so one pass is played first to
            // bring the changed pictures to the screen.
            if (mGlobals->World) mGlobals->World->PlayMovie(1, 0, nullptr, 0);
            RunTransaction();
            ShowItem(LAYER_SCREEN, CreditCardTest::BUSY_A, 1);
            ShowItem(LAYER_SCREEN, CreditCardTest::BUSY_B, 1);
            mExit = TK_TRUE;
        } else if (mGlobals && mGlobals->World) {
            mGlobals->World->PlayMovie(1, 0, nullptr, 0);
        } else {
            break;
        }
    }
    return mExitCode;
}

// The merchant login, the test mode and the parsed card must be set before ProcessTransaction,
// which works on what the shared card system holds by then. The local password and the swipe are
// wiped before the sale runs.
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
    // A code without a text of its own is shown by its number, so the operator still has something
    // to report.
    if (text)
        CopyText(message, sizeof message, text);
    else
        std::snprintf(message, sizeof message, "%d - System Error. Contact Technical Support.", code);
    MessageBox(message, DIALOG_KIND_OK, 0);
}
