/*
 * Fills the tournament books screen: lifetime credits with the current date and time, twelve
 * months of credits, and a scrolling list of tournaments. The create command runs the whole fill,
 * reading the tournament table first because the list is drawn from the copy it leaves in mNames
 * and mCredits. Scrolling then only moves mFirst over that copy and redraws the four rows, so
 * tournaments that change while the screen is open are not picked up.
 */
#include "BSM_BD_Rallyvanta.h"
#include "BooksControls.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "BooksMenu.h"
#include "CDBTournament.h"
#include "KGSupport.h"
#include "NTSysSetup.h"

namespace {

using namespace BooksRallyvanta;
constexpr int MONTHS = 12;
constexpr int TEXT_LEFT = 2;
constexpr int TEXT_CENTRE = 4;
// A damaged table could answer the same record for ever: a walk of one
// status reads at most this many.
constexpr int MAX_WALK = 100000;

// Names come from a table the service fills: shown as they are written,
// not as markup.
std::string PlainText(const char* text)
{
    std::string out;
    // One pass over the source text, so the ampersand of an entity just added is not itself
    // escaped again.
    for (const char* c = text; *c; ++c) {
        if (*c == '&')
            out += "&amp;";
        else if (*c == '<')
            out += "&lt;";
        else if (*c == '>')
            out += "&gt;";
        else
            out += *c;
    }
    return out;
}

} // namespace

BSM_BD_Rallyvanta::BSM_BD_Rallyvanta(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void BSM_BD_Rallyvanta::Open()
{
    // The handlers are registered before the layout is loaded, so that the create command finds
    // them in place.
    AddCommands({
        OnCommand(LAYER_SUBSCREEN, CMD_CREATE, 0,
            [this] {
                LoadTournTotalTbls();
                UpdateGlobalText();
                UpdateMonthlyCreditHistory();
                UpdateTournamentTotals(0);
            }),
        OnClick(LAYER_SUBSCREEN, BACK, [this] { SetExit(TK_TRUE, MENU_MAIN); }),
        OnClick(LAYER_SUBSCREEN, SCROLL_UP, [this] { UpdateTournamentTotals(mFirst > 0 ? mFirst - 1 : 0); }),
        OnClick(LAYER_SUBSCREEN, SCROLL_DOWN,
            [this] {
                // The last tournament can be scrolled up to the top row but no further: with 5
                // tournaments first stops at 4 and three rows stay blank. The lower bound is
                // tested last because an empty list gives mCount - 1 = -1.
                int first = mFirst + 1;
                if (first > mCount - 1) first = mCount - 1;
                if (first < 0) first = 0;
                UpdateTournamentTotals(first);
            }),
    });
    MenuSystem::Open();
    if (!LoadBooksLayout(*this, LAYER_SUBSCREEN, BooksRallyvanta::LAYOUT)) SetExit(TK_TRUE, MENU_MAIN);
}

BSM_BD_Rallyvanta::~BSM_BD_Rallyvanta()
{
    RemoveLayout(LAYER_SUBSCREEN);
}

void BSM_BD_Rallyvanta::LoadTournTotalTbls()
{
    // Entries beyond mCount must stay zeroed: an empty name is what makes a row draw blank.
    std::memset(mNames, 0, sizeof mNames);
    std::memset(mCredits, 0, sizeof mCredits);
    mCount = 0;
    CDBTournament table;
    if (!table.Open()) return;
    const long statuses[] = {TOURN_STATUS_RUNNING, TOURN_STATUS_ENDED, TOURN_STATUS_CLOSED};
    for (long status : statuses) {
        // Each status is walked from its last record backwards, and mCount runs on across the
        // statuses. Twelve running tournaments therefore leave no room for ended or closed ones.
        bool found = table.Find_Status(status, FIND_LAST);
        for (int walked = 0; found && mCount < TOURN_BOOK_ENTRIES && walked < MAX_WALK; ++walked) {
            std::snprintf(mNames[mCount], TOURN_NAME_SIZE, "%.50s", table.Name);
            mCredits[mCount] = static_cast<uint32_t>(table.TotCredits);
            ++mCount;
            found = table.Find_Status(status, FIND_PREV);
        }
    }
}

void BSM_BD_Rallyvanta::UpdateGlobalText()
{
    // Room for date and time at KG_TEXT_CLEAR characters each, the two spaces between them and the
    // terminator.
    char text[2 * KG_TEXT_CLEAR + 8];
    {
        NT_SysSetup record;
        std::snprintf(text, sizeof text, "Lifetime Credits:  %u", record.LifeTimeCredits());
    }
    SetItemText(LAYER_SUBSCREEN, LIFETIME_TEXT, text, TEXT_LEFT);
    const long now = static_cast<long>(std::time(nullptr));
    char date[KG_TEXT_CLEAR + 1] = {}, clock[KG_TEXT_CLEAR + 1] = {};
    KG_FormatDate(now, date, 2);
    KG_FormatTime(now, clock, 0);
    std::snprintf(text, sizeof text, "%s  %s", date, clock);
    SetItemText(LAYER_SUBSCREEN, DATE_TEXT, text, TEXT_CENTRE);
}

void BSM_BD_Rallyvanta::UpdateMonthlyCreditHistory()
{
    const long now = static_cast<long>(std::time(nullptr));
    int year = KG_GetYear(now), month = KG_GetMonth(now);
    // Without a usable date there is no month to start from, so the twelve rows are left
    // untouched.
    if (year <= 0 || month <= 0 || month > MONTHS) return;
    NT_SysSetup record;
    char text[32];
    for (int k = 0; k < MONTHS; ++k) {
        std::snprintf(text, sizeof text, "%d", year);
        SetItemText(LAYER_SUBSCREEN, FIRST_MONTH + 3 * k, text, TEXT_CENTRE);
        SetItemText(LAYER_SUBSCREEN, FIRST_MONTH + 1 + 3 * k, KG_MONTH_STRING_TBL[month], TEXT_LEFT);
        // The record counts months from 0, while month and the name table count from 1: March is 3
        // here and 2 in the call.
        std::snprintf(text, sizeof text, "%u", record.GetMonthlyCredits(static_cast<unsigned char>(month - 1)));
        SetItemText(LAYER_SUBSCREEN, FIRST_MONTH + 2 + 3 * k, text, TEXT_CENTRE);
        // Steps back over the new year: starting in March, the fourth row is December of the year
        // before.
        if (--month < 1) {
            month = MONTHS;
            --year;
        }
    }
}

void BSM_BD_Rallyvanta::UpdateTournamentTotals(int first)
{
    mFirst = first;
    char text[32];
    for (int k = 0; k < TOURN_BOOK_ROWS; ++k) {
        const int i = first + k;
        const int nameId = FIRST_TOURNAMENT + 2 * k;
        if (i < 0 || i >= TOURN_BOOK_ENTRIES) {
            SetItemText(LAYER_SUBSCREEN, nameId, "", TEXT_LEFT);
            SetItemText(LAYER_SUBSCREEN, nameId + 1, "", TEXT_CENTRE);
            continue;
        }
        SetItemText(LAYER_SUBSCREEN, nameId, PlainText(mNames[i]).c_str(), TEXT_LEFT);
        if (mNames[i][0])
            std::snprintf(text, sizeof text, "%u", mCredits[i]);
        else
            text[0] = 0;
        SetItemText(LAYER_SUBSCREEN, nameId + 1, text, TEXT_CENTRE);
    }
}
