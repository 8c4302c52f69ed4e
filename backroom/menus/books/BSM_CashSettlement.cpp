/*
 * Works out the cash settlement and runs its screens. BSM_CashSettlement holds the outer layout
 * and opens either the settlement or the fees screen as its child; the fees screen in turn runs a
 * modal dialog that chooses which fees are charged. The screens share their state through
 * NVRAMData: each change is written there at once, and the figures are then computed afresh from
 * it rather than kept. A fee's number is its index in FeeEnabled and OperatorFeeValue, and the
 * fees screen lists the charged ones through a table that must be rebuilt whenever the switches
 * change.
 */
#include "BSM_CashSettlement.h"
#include "BooksControls.h"

#include <cstdio>
#include <cstring>

#include "BSM_BD_Main.h"
#include "BooksMenu.h"
#include "CurrencyTypes.h"
#include "Dialogs.h"
#include "DownloadableContent.h"
#include "KGSupport.h"
#include "NTSysSetup.h"
#include "NVRAMImage.h"
#include "kglob.h"

namespace {

using namespace BooksSettlementMain;
using namespace BooksSettlementFees;
using namespace BooksSettlementSelection;
// A fee row's button, and a selection row's toggle, is its third control.
constexpr int ROW_BUTTON = 2;
// The child menu id that links the settlement's fees button to StartupSubMenu.
constexpr int SETTLEMENT_FEES = 101;

constexpr int FEE_ROWS = 4;
// Three pages of four rows give 12 places, enough for all 11 fees; a larger FEE_COUNT_BOOKS needs
// this checked again.
constexpr int FEE_PAGES = 3;

constexpr int SELECT_ROWS = 6;
// Two pages of six rows give 12 places for 11 fees, so the last row of the second page has no fee.
constexpr int SELECT_PAGES = 2;

constexpr int TEXT_LEFT = 2;
constexpr int TEXT_CENTRE = 4;
constexpr float MAX_VALUE_OF_CREDIT = 9999.99f;

const unsigned char CONTENT_GAMES[] = {69, 83, 52, 53};

// The value of a credit as the settlement uses it: a damaged value (not a
// number, negative, beyond what the operator can enter) is taken at the
// nearest end of the range.
float ValueOfCredit()
{
    // The test is written as a negation because every comparison with a NaN is false: NaN, 0 and
    // negative values all leave here as 0. A stored 12000 becomes 9999.99.
    const float v = NVRAMData.ValueOfCredit;
    if (!(v > 0.0f)) return 0.0f;
    return v > MAX_VALUE_OF_CREDIT ? MAX_VALUE_OF_CREDIT : v;
}

unsigned ContentPlays()
{
    // Without the content object there are no plays and no cost, so the content fee on the fees
    // screen comes to 0.
    if (!KGlob.DDC) return 0;
    unsigned plays = 0;
    for (unsigned char g : CONTENT_GAMES) plays += KGlob.DDC->GetCurrPlays(g);
    return plays;
}

float ContentCost()
{
    return KGlob.DDC ? static_cast<float>(KGlob.DDC->GetCostPerPlay()) : 0.0f;
}

bool FeeCharged(int fee)
{
    // Any value other than 0 counts as switched on, and a number outside the table counts as not
    // charged.
    return fee >= 0 && fee < FEE_COUNT_BOOKS && NVRAMData.FeeEnabled[fee] != 0;
}

void BuildChargedTable(int32_t* fees)
{
    // Packs the charged fee numbers to the front in ascending order and fills the rest with -1.
    // With fees 0, 3 and 7 charged the table reads 0, 3, 7, -1 and so on, so a page is empty
    // exactly when its first place is -1.
    int n = 0;
    for (int f = 0; f < FEE_COUNT_BOOKS; ++f)
        if (FeeCharged(f)) fees[n++] = f;
    while (n < FEE_COUNT_BOOKS) fees[n++] = -1;
}

} // namespace

void MoneyText(char* out, size_t size, float amount, bool negative)
{
    // The stored text ends up as a printf format, so it goes through SafeCurrencyFormat before
    // anything is formatted with it.
    char format[sizeof NVRAMData.CurrencyFormat + 16];
    std::snprintf(
        format, sizeof format, "%s", SafeCurrencyFormat(NVRAMData.CurrencyFormat, sizeof NVRAMData.CurrencyFormat));
    char decimal[sizeof format + 16];
    // Turns the whole-number format into one with two decimals; if that fails, the amount is
    // printed plainly with two decimals and no currency sign. The doubled percent sign leaves a
    // single one in the result.
    if (!DescIntToFloat(format, decimal, 2)) std::snprintf(decimal, sizeof decimal, "%%.2f");
    char money[128];
    std::snprintf(money, sizeof money, decimal, static_cast<double>(amount));
    // Only the flag puts a minus before the whole text. An amount that is itself below 0 gets its
    // sign from the number format, after a leading currency sign, as in $-15.00.
    std::snprintf(out, size, negative ? "-%s" : "%s", money);
}

int ClampedPercent(uint32_t stored)
{
    return stored > 100 ? 100 : static_cast<int>(stored);
}

Settlement ComputeSettlement()
{
    Settlement s;
    uint32_t credits = 0;
    // Only enabled games count, and of each only the low 12 bits of the current credits, at most
    // 4095. Even 102 full games give 417690, which a float still holds exactly.
    for (int g = 0; g < BOOK_GAMES; ++g)
        if (IsBookGame(g)) credits += NVRAMData.Games[g].CurrCredits & 0xFFF;
    uint32_t tournament = 0;
    {
        NT_SysSetup record;
        tournament = record.CurrentCredits();
    }
    const float value = ValueOfCredit();
    s.amusementRevenue = static_cast<float>(credits) * value;
    // The percentage sets the share and the remainder is what is left. 100 credits at 0.25 make
    // 25.00; at 60 percent the rest is 10.00 and the share 15.00.
    s.amusementRest = s.amusementRevenue
        - (static_cast<float>(ClampedPercent(NVRAMData.AMOpPercent)) / 100.0f) * s.amusementRevenue;
    s.amusementShare = s.amusementRevenue - s.amusementRest;
    s.tournamentRevenue = static_cast<float>(tournament) * value;
    s.tournamentRest = s.tournamentRevenue
        - (static_cast<float>(ClampedPercent(NVRAMData.RVOpPercent)) / 100.0f) * s.tournamentRevenue;
    s.tournamentShare = s.tournamentRevenue - s.tournamentRest;
    s.fees = KG_GetFeeTotal();
    // Fees are added to the operator's part and so come out of the location's. With rests of 10.00
    // and 5.00, fees of 3.00 and revenues of 25.00 and 10.00, the operator gets 18.00 and the
    // location 17.00. Fees larger than both shares together make the location's figure negative.
    s.toOperator = s.amusementRest + s.tournamentRest + s.fees;
    s.toLocation = (s.amusementRevenue + s.tournamentRevenue) - s.toOperator;
    return s;
}

BSM_CashSettlement::BSM_CashSettlement(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void BSM_CashSettlement::Open()
{
    MenuSystem::Open();
    LoadBooksLayout(*this, LAYER_SCREEN, "books.cashsettlement.layout");
}

BSM_CashSettlement::~BSM_CashSettlement()
{
    RemoveLayout(LAYER_SCREEN);
}

int BSM_CashSettlement::Run()
{
    return RunSubMenus();
}

MenuSystem* BSM_CashSettlement::StartupSubMenu(int id)
{
    switch (id) {
    case MENU_MAIN:
        return OpenMenu<BSM_CS_Main>(mGlobals, this);
    case SETTLEMENT_FEES:
        return OpenMenu<BSM_CS_Fees>(mGlobals, this);
    default:
        // An id that is neither screen opens no child and sets this menu's own exit instead.
        SetExit(0, 0);
        return nullptr;
    }
}

BSM_CS_Main::BSM_CS_Main(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void BSM_CS_Main::Open()
{
    AddCommands({
        OnCommand(LAYER_SUBSCREEN, CMD_CREATE, 0, [this] { UpdateCashSettlement(); }),
        OnCommand(LAYER_SUBSCREEN, CMD_SPINNER_CHANGE, AM_PERCENT,
            [this] { ChangeOpPercent(AM_PERCENT, NVRAMData.AMOpPercent); }),
        OnCommand(LAYER_SUBSCREEN, CMD_SPINNER_CHANGE, RV_PERCENT,
            [this] { ChangeOpPercent(RV_PERCENT, NVRAMData.RVOpPercent); }),
        OnClick(LAYER_SUBSCREEN, TO_FEES, [this] { SetExit(TK_TRUE, SETTLEMENT_FEES); }),
    });
    MenuSystem::Open();
    if (!LoadBooksLayout(*this, LAYER_SUBSCREEN, BooksSettlementMain::LAYOUT)) SetExit(TK_TRUE, MENU_MAIN);
}

BSM_CS_Main::~BSM_CS_Main()
{
    RemoveLayout(LAYER_SUBSCREEN);
}

void BSM_CS_Main::ChangeOpPercent(int spinner, uint32_t& field)
{
    // A negative spinner value is raised to 0 before it becomes unsigned; otherwise -1 would turn
    // into a huge number and be clamped to 100. If the spinner is not found the stored percentage
    // stays as it was.
    if (_LayoutItem* item = GetItem(LAYER_SUBSCREEN, spinner))
        if (auto* s = dynamic_cast<Spinner*>(item->control))
            field = static_cast<uint32_t>(ClampedPercent(s->GetValue() < 0 ? 0 : s->GetValue()));
    UpdateCashSettlement();
}

void BSM_CS_Main::UpdateCashSettlement()
{
    // All figures come from one computation, so they agree with each other. The spinners are set
    // from the stored percentages as well, clamped the same way as in the sums.
    const Settlement s = ComputeSettlement();
    char text[160];
    auto money = [&](int id, float amount, bool negative) {
        MoneyText(text, sizeof text, amount, negative);
        SetItemText(LAYER_SUBSCREEN, id, text, TEXT_CENTRE);
    };
    auto spinner = [&](int id, uint32_t value) {
        if (_LayoutItem* item = GetItem(LAYER_SUBSCREEN, id))
            if (auto* sp = dynamic_cast<Spinner*>(item->control)) sp->SetValue(ClampedPercent(value));
    };
    money(AM_REVENUE, s.amusementRevenue, false);
    spinner(AM_PERCENT, NVRAMData.AMOpPercent);
    money(AM_SHARE, s.amusementShare, false);
    money(RV_REVENUE, s.tournamentRevenue, false);
    spinner(RV_PERCENT, NVRAMData.RVOpPercent);
    money(RV_SHARE, s.tournamentShare, false);
    money(FEE_TOTAL, s.fees, false);
    // The same fee total a second time, now shown as a deduction with a minus before it.
    money(FEE_DEDUCTED, s.fees, true);
    money(NET_TEXT, s.toLocation, false);
    money(KEPT_TEXT, s.toOperator, false);
}

BSM_CS_Fees::BSM_CS_Fees(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
    for (int32_t& f : mFees) f = -1;
}

void BSM_CS_Fees::Open()
{
    // The row is captured by value because the handler runs long after the loop has ended. The
    // buttons are 4102, 4112, 4122 and 4132.
    for (int r = 0; r < FEE_ROWS; ++r)
        AddCommands(
            {OnClick(LAYER_SUBSCREEN, FIRST_FEE_NAME + ROW_BUTTON + 10 * r, [this, r] { ChangeOperatorFeeValue(r); })});
    AddCommands({
        OnCommand(LAYER_SUBSCREEN, CMD_CREATE, 0,
            [this] {
                BuildFeeIndexTable();
                UpdateOperatorFees();
            }),
        OnClick(LAYER_SUBSCREEN, PREVIOUS_PAGE, [this] { StepPage(-1); }),
        OnClick(LAYER_SUBSCREEN, NEXT_PAGE, [this] { StepPage(1); }),
        OnClick(LAYER_SUBSCREEN, SELECT_FEES,
            [this] {
                // Returns only when the dialog is closed. The table has to be rebuilt before the
                // redraw, since the dialog may have changed which fees are charged and reset their
                // amounts.
                SelectFees();
                BuildFeeIndexTable();
                UpdateOperatorFees();
            }),
    });
    MenuSystem::Open();
    if (!LoadBooksLayout(*this, LAYER_SUBSCREEN, BooksSettlementFees::LAYOUT)) SetExit(TK_TRUE, MENU_MAIN);
}

BSM_CS_Fees::~BSM_CS_Fees()
{
    RemoveLayout(LAYER_SUBSCREEN);
}

void BSM_CS_Fees::SelectFees()
{
    BSM_CS_SelectFees* dialog = OpenMenu<BSM_CS_SelectFees>(mGlobals);
    dialog->Run();
    // The dialog belongs to this function; its destructor takes its layout off the dialog layer
    // before the fees screen is redrawn.
    delete dialog;
}

double BSM_CS_Fees::AskAmount()
{
    return EnterNumber();
}

void BSM_CS_Fees::BuildFeeIndexTable()
{
    BuildChargedTable(mFees);
}

int BSM_CS_Fees::GetOperatorFeeIndex(int row) const
{
    // Row 2 on page 1 is place 6 of the table. The result is a fee number, or -1 for a place past
    // the table or without a fee.
    const int i = mPage * FEE_ROWS + row;
    if (i < 0 || i >= FEE_COUNT_BOOKS) return -1;
    const int fee = mFees[i];
    return fee >= 0 && fee < FEE_COUNT_BOOKS ? fee : -1;
}

bool BSM_CS_Fees::IsPageEmpty(int page) const
{
    for (int r = 0; r < FEE_ROWS; ++r) {
        const int i = page * FEE_ROWS + r;
        if (i < FEE_COUNT_BOOKS && mFees[i] >= 0 && mFees[i] < FEE_COUNT_BOOKS) return false;
    }
    return true;
}

void BSM_CS_Fees::StepPage(int step)
{
    int page = mPage;
    // Moves at least one page, wraps at both ends and skips empty pages. Page 0 is accepted even
    // when empty, which ends the loop if no fee is charged. With 5 fees, going back from page 0
    // tries page 2, finds it empty and stops on page 1.
    do {
        page += step;
        if (page < 0) page = FEE_PAGES - 1;
        if (page > FEE_PAGES - 1) page = 0;
    } while (IsPageEmpty(page) && page != 0);
    mPage = page;
    UpdateOperatorFees();
}

void BSM_CS_Fees::UpdateOperatorFees()
{
    char text[256], money[160];
    for (int r = 0; r < FEE_ROWS; ++r) {
        const int nameId = FIRST_FEE_NAME + 10 * r;
        _LayoutItem* button = GetItem(LAYER_SUBSCREEN, nameId + ROW_BUTTON);
        if (!GetItem(LAYER_SUBSCREEN, nameId) || !GetItem(LAYER_SUBSCREEN, nameId + 1) || !button) continue;
        const int fee = GetOperatorFeeIndex(r);
        // All three controls of a row change together, with 1 for a row that has no fee and 0 for
        // one that has.
        for (int k = 0; k < 3; ++k) ShowItem(LAYER_SUBSCREEN, nameId + k, fee < 0 ? 1 : 0);
        if (fee < 0) continue;
        float amount = NVRAMData.OperatorFeeValue[fee];
        // The content fee is computed, not entered: the cost per play is divided by 100, so 40
        // plays at a cost of 25 give 40 x 0.25 = 10.00. Its stored amount is not used for this
        // row.
        if (fee == CONTENT_FEE) {
            const unsigned plays = ContentPlays();
            const float cost = ContentCost() / 100.0f;
            std::snprintf(text, sizeof text, "%s      %u (Plays)  X  %.02f (Cost Per Play)", KG_GetOperatorFeeName(fee),
                plays, static_cast<double>(cost));
            amount = static_cast<float>(plays) * cost;
        } else {
            std::snprintf(text, sizeof text, "%s", KG_GetOperatorFeeName(fee));
        }
        SetItemText(LAYER_SUBSCREEN, nameId, text, TEXT_LEFT);
        MoneyText(money, sizeof money, amount);
        if (auto* b = dynamic_cast<Button*>(button->control)) b->SetText(money, nullptr, 0, TEXT_WHITE);
    }
    UpdateOperatorTotalFee();
}

void BSM_CS_Fees::UpdateOperatorTotalFee()
{
    char money[160];
    MoneyText(money, sizeof money, KG_GetFeeTotal());
    SetItemText(LAYER_SUBSCREEN, FEES_TOTAL, money, TEXT_CENTRE);
}

void BSM_CS_Fees::ChangeOperatorFeeValue(int row)
{
    const int fee = GetOperatorFeeIndex(row);
    // The content fee follows from its plays, so a touch on its amount does nothing; nor does one
    // on a row without a fee.
    if (fee < 0 || fee == CONTENT_FEE) return;
    NVRAMData.OperatorFeeValue[fee] = static_cast<float>(AskAmount());
    UpdateOperatorFees();
}

BSM_CS_SelectFees::BSM_CS_SelectFees(KorbaGlobals* globals) : MenuSystem(globals, nullptr)
{
    for (int32_t& f : mFees) f = -1;
}

void BSM_CS_SelectFees::Open()
{
    for (int r = 0; r < SELECT_ROWS; ++r)
        AddCommands({OnClick(LAYER_DIALOG, FIRST_SELECT_ROW + ROW_BUTTON + 10 * r, [this, r] { ToggleFee(r); })});
    AddCommands({
        OnCommand(LAYER_DIALOG, CMD_CREATE, 0,
            [this] {
                BuildFeeIndexTable();
                UpdateSelectableFees();
            }),
        // The two page buttons both turn to the other page.
        OnClick(LAYER_DIALOG, SELECT_PREVIOUS, [this] { TurnPage(); }),
        OnClick(LAYER_DIALOG, SELECT_NEXT, [this] { TurnPage(); }),
        OnClick(LAYER_DIALOG, SELECT_CLOSE, [this] { SetExit(TK_TRUE, 0); }),
        // Touches elsewhere in the dialog end there.
        OnAnyClick(LAYER_DIALOG, [] {}),
    });
    MenuSystem::Open();
    mLoaded = LoadBooksLayout(*this, LAYER_DIALOG, BooksSettlementSelection::LAYOUT);
    if (!mLoaded) SetExit(TK_TRUE, 0);
}

BSM_CS_SelectFees::~BSM_CS_SelectFees()
{
    // After a failed load there is nothing of this dialog on the layer to remove.
    if (mLoaded) RemoveLayout(LAYER_DIALOG);
}

// A modal dialog: back and help do not reach it.
int BSM_CS_SelectFees::ProcessCommand(int layer, int ctrlId, int command)
{
    return DispatchCommand(layer, ctrlId, command);
}

void BSM_CS_SelectFees::TurnPage()
{
    // Going back equals going forward only while there are two pages; with more, the previous
    // button would need a step of its own.
    mPage = (mPage + 1) % SELECT_PAGES;
    UpdateSelectableFees();
}

void BSM_CS_SelectFees::BuildFeeIndexTable()
{
    for (int f = 0; f < FEE_COUNT_BOOKS; ++f) mFees[f] = f;
}

void BSM_CS_SelectFees::UpdateSelectableFees()
{
    for (int r = 0; r < SELECT_ROWS; ++r) {
        const int row = FIRST_SELECT_ROW + 10 * r;
        _LayoutItem* toggle = GetItem(LAYER_DIALOG, row + ROW_BUTTON);
        if (!GetItem(LAYER_DIALOG, row) || !GetItem(LAYER_DIALOG, row + 1) || !toggle) continue;
        // Every fee is listed here, charged or not, so the fee number follows directly from page
        // and row: row 2 on the second page is fee 8.
        const int fee = mPage * SELECT_ROWS + r;
        for (int k = 0; k < 3; ++k) ShowItem(LAYER_DIALOG, row + k, fee >= FEE_COUNT_BOOKS ? 1 : 0);
        if (fee >= FEE_COUNT_BOOKS) continue;
        SetItemText(LAYER_DIALOG, row + 1, KG_GetOperatorFeeName(fee), TEXT_LEFT);
        if (auto* t = dynamic_cast<ToggleButton*>(toggle->control)) t->SetPressed(FeeCharged(fee) ? TK_TRUE : TK_FALSE);
    }
}

void BSM_CS_SelectFees::ToggleFee(int row)
{
    const int fee = mPage * SELECT_ROWS + row;
    if (fee < 0 || fee >= FEE_COUNT_BOOKS) return;
    // Takes effect at once in the settings image; closing the dialog does not undo it. The amount
    // is cleared in both directions, so a fee switched off and on again starts from 0.
    NVRAMData.FeeEnabled[fee] = NVRAMData.FeeEnabled[fee] == 0 ? 0xFFFFFFFFu : 0;
    NVRAMData.OperatorFeeValue[fee] = 0.0f;
}
