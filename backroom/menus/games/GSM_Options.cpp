/*
 * Runs the options screen as a frame of page buttons around one page object at a time. SetPage
 * only records the wanted page in mNextPage and asks the shown page to end; the loop in Run then
 * deletes that page and builds the recorded one. The pages are mostly data: each hands a row table
 * and its help texts to OptionPage and loads its own layout. Page 1 alone overrides row handling,
 * because its erotic row has three states and its continue row carries a cost. UpdateOptions
 * redraws the rows picked by a bit mask.
 */
#include "GSM_Options.h"

#include <cstdint>

#include "Dialogs.h"
#include "GamesControls.h"
#include "GamesMenu.h"
#include "NVRAMImage.h"
#include "OptionModel.h"
#include "Security.h"

namespace {

using namespace GamesOptions;
using namespace GamesOptionsPage1;
// Toggle group of the page buttons; SetPage selects one of 3300..3303 in it.
constexpr int PAGE_GROUP = 3399;
constexpr int PAGES = 4;

constexpr int NONE = -1;

// These follow the continue option together; the last is also the spinner that SetContinueCost
// reads.
const int CONTINUE_ITEMS[] = {4263, 4270, 4271, CONTINUE_COST};
constexpr int FACTORY_START_HOUR = 22;
constexpr int FACTORY_END_HOUR = 6;
// Keeps the low five bits of a spinner value, 0..31, so an hour such as 22 passes unchanged.
constexpr int HOUR_BITS = 31;
// Option 8 holds more than on and off: 1 always on, 2 on within the window.
constexpr uint8_t EROTIC_OFF = 0;
constexpr uint8_t EROTIC_ALWAYS = 1;
constexpr uint8_t EROTIC_TIMED = 2;
constexpr int EROTIC_ROW = 1;
constexpr int CONTINUE_ROW = 32;

// A row starts with its own bit and ends with the mask of rows to redraw when it changes. The mask
// takes in the rows that depend on it, directly or through another: erotic games has 15 = 1+2+4+8,
// since nudity (2) names it and the two G9 rows (4 and 8) name nudity. A new dependent row must be
// added to the masks of the rows above it.
const OptionRow PAGE1_ROWS[] = {
    {EROTIC_ROW, {4209, 0}, {EROTIC_TOGGLE, 0}, OptEroticGames, NONE, 15},
    {2, {4229, 0}, {4222, 0}, OptAllowNudity, OptEroticGames, 14},
    {4, {4239, 0}, {4232, 0}, OptMoanSoundsG9, OptAllowNudity, 4},
    {8, {4249, 0}, {4242, 0}, OptRewindsG9, OptAllowNudity, 8},
    {CONTINUE_ROW, {4269, 0}, {CONTINUE_TOGGLE, 0}, OptGameContinue, NONE, 32},
};
// A row with two ids in each pair is an either/or choice, such as fan time SHORT or LONG; a 0
// means there is no second control. Row 1 has mask 3 because fan time depends on it.
const OptionRow PAGE2_ROWS[] = {
    {1, {4209, 0}, {4202, 0}, OptShowDeckCards, NONE, 3},
    {2, {4218, 4219}, {4212, 4213}, OptFanTimeLong, OptShowDeckCards, 2},
    {4, {4229, 0}, {4222, 0}, OptBonusReplay, NONE, 4},
    {8, {4239, 0}, {4232, 0}, OptEasyMode, NONE, 8},
    {16, {4249, 0}, {4242, 0}, OptContBonusRound, NONE, 16},
    {32, {4259, 0}, {4252, 0}, OptLinkedGames, NONE, 32},
};
const OptionRow PAGE3_ROWS[] = {
    {1, {4209, 0}, {4202, 0}, OptLicensedContent, NONE, 1},
    {2, {4218, 4219}, {4212, 4213}, OptHintsG18, NONE, 2},
    {4, {4228, 4229}, {4222, 4223}, OptQuizRoundsG3, NONE, 4},
    {8, {4239, 0}, {4232, 0}, OptShowCorrectAnswer, NONE, 8},
    {16, {4249, 0}, {4242, 0}, OptFreeGameG0, NONE, 16},
    {32, {4259, 0}, {4252, 0}, OptSplitColumnG16, NONE, 32},
};
const OptionRow PAGE4_ROWS[] = {
    {1, {4209, 0}, {4202, 0}, OptFreeGameG16, NONE, 1},
    {2, {4219, 0}, {4212, 0}, OptCategorySameG33, NONE, 2},
    {4, {4229, 0}, {4222, 0}, OptConsolationG33, NONE, 4},
    {8, {4239, 0}, {4232, 0}, OptWomenPlayersG21, NONE, 8},
    {16, {4249, 0}, {4242, 0}, OptFaceUpCardsG6, NONE, 16},
};

// Takes the array by reference, so its length comes from the declaration and a plain pointer does
// not compile. The help count thus follows the header: 6 texts for pages 1 to 3, 5 for page 4.
template <class T, int N> constexpr int Count(const T (&)[N])
{
    return N;
}

} // namespace

// The title stands before the bar and the body after it. Texts follow the order of the row bits,
// so bit 1 has index 0 and bit 32 has index 5; bit 16 has no row on this page, so index 4 belongs
// to none.
const char* const GSM_OP_Page1::OptionHelp[6] = {
    "<b>Enable erotic games</b>|With this box checked, erotic games are available.  Highlight \"TIMER\" to set times "
    "during which adult-oriented games are available to players.  Use + and - to set the time the games will be "
    "turned on and off.  The time is set using 24-hour \"military\" time.  The factory default settings are set to "
    "turn on at 22:00 (10:00 PM) and off at 6:00 (6:00 AM).",
    "<b>Allow nudity</b>|When this box is left unchecked, certain games are disabled and nudity is not allowed.  With "
    "the box checked, games in the erotic category will show R-rated pictures.  With the box unchecked, these games "
    "will show G-rated pictures.",
    "<b>Allow moan sounds in Velourine</b>|A check in this box enables moaning sounds while playing Velourine.",
    "<b>Velourine rewinds on loss</b>|A losing hand in Velourine will return the player to the previous picture if "
    "this box is checked.",
    "<b></b>|",
    "<b>Allow game continue</b>|Check this box to allow players to continue a game by adding more credits once time "
    "has run out.  Select the amount of credits it will cost to continue by touching the + and - next to the number "
    "field.  Only certain games can continue.",
};

const char* const GSM_OP_Page2::OptionHelp[6] = {
    "<b>Show deck cards</b>|Check this box to display the cards before game play begins.",
    "<b>Fan Time</b>|Touch \"SHORT\" for a brief view of cards or \"LONG\" for a longer view.",
    "<b>Allow bonus replay</b>|A check in this box enables the replay feature for most games.",
    "<b>Enable easy mode</b>|Check the box to reduce the number of points neeed to reach the bonus round for Swishbo, "
    "Cardivo, Pyralto, Crownsweep, and Twinnox.",
    "<b>Continuous bonus round</b>|Check this box to enable players to continue to earn bonus rounds if they continue "
    "to clear the playing field (Pyralto, Cardivo, Twinnox, Fortrelle, and Cuebolt only).",
    "<b>Linked games enabled</b>|A check in this box displays the Tandemix icon in the game menu and allows players "
    "to challenge each other from game to game.  You must have your games phyically linked using Tandemix in order "
    "for this to function.",
};

const char* const GSM_OP_Page3::OptionHelp[6] = {
    "<b>Licensed content support</b>|A check in this box enables licensed content to appear in the game.  This "
    "includes licensed pictures and questions.",
    "<b>Spotmira hints</b>|Select either 3 hints per game or 5 hints per round to be displayed in Spotmira.",
    "<b>Quizmora rounds / bonus</b>|Select either 4 questions per game with a score of 300k needed to get bonus "
    "questions or 5 questions per game and a score of 1m needed for bonus questions.",
    "<b>Show correct answer in\nQuizmora, Brainvolt, and Clickara</b>|Check the box to show the correct answer when "
    "the player answers incorrectly.",
    "<b>Enable free game in Patiora</b>|With this box checked, a free game will always be offered once players reach "
    "a score of 45,000.",
    "<b>Split column move in Stackvolt</b>|A check in this box will allow players to move cards from one column to "
    "another.",
};

const char* const GSM_OP_Page4::OptionHelp[5] = {
    "<b>Enable free game in Stackvolt</b>|With this box checked, a free game will always be offered once players "
    "reach a score of 55,000.",
    "<b>Category same for all in Brainvolt</b>|With this option checked, all players must play the same category, as "
    "opposed to players selecting individual categories.",
    "<b>Enable consolation question in\nBrainvolt</b>|Check this box to give players an extra question if they "
    "incorrectly answer all questions in a game.",
    "<b>Fairwex has women</b>|Check this box to let players choose women players in Fairwex.",
    "<b>Face up cards, player selectable in\nPyralto</b>|Checking this box allows players to choose to play with cards "
    "face up or face down.",
};

GSM_Options::GSM_Options(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void GSM_Options::Open()
{
    AddCommands({
        OnClick(LAYER_SCREEN, PREV_PAGE, [this] { SetPrevPage(); }),
        OnClick(LAYER_SCREEN, NEXT_PAGE, [this] { SetNextPage(); }),
        OnClick(LAYER_SCREEN, FIRST_PAGE_BUTTON, FIRST_PAGE_BUTTON + PAGES - 1,
            [this](int ctrlId) { SetPage(ctrlId - FIRST_PAGE_BUTTON); }),
    });
    MenuSystem::Open();
    // When locked, the exit is set and no layout is loaded; Run then returns at its first test
    // without making a page.
    if (SecurityIsLocked(SECURE_OPTIONS)) {
        SetExit(TK_TRUE, MENU_MAIN);
        return;
    }
    // Both control namespaces opened above define LAYOUT, so the name has to be qualified.
    LoadGamesLayout(*this, LAYER_SCREEN, GamesOptions::LAYOUT);
}

GSM_Options::~GSM_Options()
{
    RemoveLayout(LAYER_SCREEN);
}

// mNextPage must be set before the shown page is told to end, because Run reads it as soon as that
// page's Run returns. The first call, from Run, finds mPage at -1 and no sub menu, so it only
// records page 0 and selects its button.
void GSM_Options::SetPage(int page)
{
    if (page == mPage || page < 0 || page >= PAGES) return;
    mNextPage = MENU_MAIN + page;
    if (mSubMenu) SendCommand(mSubMenu, CMD_EXIT_ALL);
    mPage = page;
    _LayoutGroupList* g = GetGroup(LAYER_SCREEN, PAGE_GROUP);
    if (ToggleGroup* buttons = g ? dynamic_cast<ToggleGroup*>(g->group) : nullptr)
        buttons->SetSelection(FIRST_PAGE_BUTTON + page);
}

// Wraps round: from page 0 to page 3, and SetNextPage from 3 back to 0.
void GSM_Options::SetPrevPage()
{
    SetPage(mPage <= 0 ? PAGES - 1 : mPage - 1);
}

void GSM_Options::SetNextPage()
{
    SetPage(mPage >= PAGES - 1 ? 0 : mPage + 1);
}

int GSM_Options::ProcessCommand(int layer, int ctrlId, int command)
{
    if (command == CMD_BACK) {
        // Back leaves the options for the games main screen, whichever page
        // is shown; the page hears it and ends.
        SetExit(TK_TRUE, MENU_MAIN);
        // The exit is already set, so when the page ends the loop in Run stops, although mNextPage
        // still names a page.
        if (mSubMenu) SendCommand(mSubMenu, CMD_BACK);
        return TK_TRUE;
    }
    return MenuSystem::ProcessCommand(layer, ctrlId, command);
}

// Undoes the MENU_MAIN offset that SetPage added. The caller owns the page and deletes it.
MenuSystem* GSM_Options::MakePage(int id)
{
    switch (id - MENU_MAIN) {
    case 0:
        return OpenMenu<GSM_OP_Page1>(mGlobals, this);
    case 1:
        return OpenMenu<GSM_OP_Page2>(mGlobals, this);
    case 2:
        return OpenMenu<GSM_OP_Page3>(mGlobals, this);
    case 3:
        return OpenMenu<GSM_OP_Page4>(mGlobals, this);
    default:
        return nullptr;
    }
}

int GSM_Options::Run()
{
    if (mExit) return mExitCode;
    SetPage(0);
    // The page buttons name the next page; GetNextMenu of a page is not asked.
    int id = mNextPage;
    // A page that ends without SetPage or an exit leaves mNextPage as it was, so the same page is
    // built again.
    while (id != 0 && !mExit) {
        MenuSystem* page = MakePage(id);
        if (!page) {
            SetExit(0, 0);
            break;
        }
        SetSubMenu(page, id, id);
        page->Run();
        id = mNextPage;
        // Cleared before the delete, so that SetPage and ProcessCommand cannot send a command to a
        // page that is gone.
        mSubMenu = nullptr;
        delete page;
    }
    return mExitCode;
}

GSM_OP_Page1::GSM_OP_Page1(KorbaGlobals* globals, MenuSystem* parent)
    : OptionPage(
        globals, parent, MakeOptionSheet(LAYER_SUBSCREEN, PAGE1_ROWS, OptionHelp, Count(OptionHelp), FIRST_HELP))
{
}

void GSM_OP_Page1::Open()
{
    // A click on the timer passes -1 and loads the factory hours; a spinner change passes 0, so
    // the hours just chosen are kept.
    AddCommands({
        OnClick(LAYER_SUBSCREEN, EROTIC_TIMER, [this] { SetEroticTimes(-1); }),
        OnCommand(LAYER_SUBSCREEN, CMD_SPINNER_CHANGE, EROTIC_START, [this] { SetEroticTimes(0); }),
        OnCommand(LAYER_SUBSCREEN, CMD_SPINNER_CHANGE, EROTIC_END, [this] { SetEroticTimes(0); }),
        OnCommand(LAYER_SUBSCREEN, CMD_SPINNER_CHANGE, CONTINUE_COST, [this] { SetContinueCost(); }),
    });
    OptionPage::Open();
    LoadPage(GAMES_DIR, GamesOptionsPage1::LAYOUT);
}

// The base class draws the plain rows first; this adds the controls that only page 1 has. ShowItem
// is given 0 while the option calls for the control and 1 otherwise.
void GSM_OP_Page1::UpdateOptions(int mask)
{
    OptionPage::UpdateOptions(mask);
    if (mask & EROTIC_ROW) {
        const uint8_t erotic = NVRAMData.Options[OptEroticGames];
        ShowItem(LAYER_SUBSCREEN, EROTIC_TIMER, erotic ? 0 : 1);
        // Set from the image before the next line reads the button back to decide about the hour
        // controls.
        SetPressed(EROTIC_TIMER, erotic == EROTIC_TIMED);
        const int hours = IsPressed(EROTIC_TIMER) ? 0 : 1;
        ShowItem(LAYER_SUBSCREEN, EROTIC_START, hours);
        ShowItem(LAYER_SUBSCREEN, EROTIC_END, hours);
        ShowItem(LAYER_SUBSCREEN, EROTIC_HOURS_TEXT, hours);
        // Hours beyond the spinners' range are shown at its end.
        if (Spinner* start = SpinnerAt(EROTIC_START)) start->SetValue(NVRAMData.EroticStartHour);
        if (Spinner* end = SpinnerAt(EROTIC_END)) end->SetValue(NVRAMData.EroticEndHour);
    }
    if (mask & CONTINUE_ROW) {
        const int shown = IsOptionOn(OptGameContinue) ? 0 : 1;
        for (int id : CONTINUE_ITEMS) ShowItem(LAYER_SUBSCREEN, id, shown);
        if (Spinner* cost = SpinnerAt(CONTINUE_COST)) cost->SetValue(NVRAMData.ContinueCost);
    }
}

// Sends the two rows that store more than on or off to their own handlers; the others take the
// plain path.
void GSM_OP_Page1::ToggleRow(const OptionRow& row)
{
    if (row.bit == EROTIC_ROW)
        ToggleEroticGames();
    else if (row.bit == CONTINUE_ROW)
        ToggleAllowGameContinue();
    else
        OptionPage::ToggleRow(row);
}

// Derives the stored value from two buttons: games off gives 0 whatever the timer says, games on
// gives 1, and games on with the timer gives 2. After switching off, UpdateOptions releases the
// timer button, so switching on again gives 1 and not 2. The stored hours are not touched here.
void GSM_OP_Page1::ToggleEroticGames()
{
    const bool games = IsPressed(EROTIC_TOGGLE);
    const bool timer = IsPressed(EROTIC_TIMER);
    uint8_t value = games ? EROTIC_ALWAYS : EROTIC_OFF;
    if (timer) value = games ? EROTIC_TIMED : EROTIC_OFF;
    NVRAMData.Options[OptEroticGames] = value;
    UpdateOptions(PAGE1_ROWS[0].mask);
}

// With the timer released, the games are always on and both hours are stored as 0. With it
// pressed, the hours come from the spinners, and a spinner missing from the layout leaves its
// stored hour alone. Start may be later than end, as in the factory window from 22 to 6, so the
// two are not compared.
void GSM_OP_Page1::SetEroticTimes(int reset)
{
    Spinner* start = SpinnerAt(EROTIC_START);
    Spinner* end = SpinnerAt(EROTIC_END);
    if (!IsPressed(EROTIC_TIMER)) {
        NVRAMData.Options[OptEroticGames] = EROTIC_ALWAYS;
        NVRAMData.EroticStartHour = 0;
        NVRAMData.EroticEndHour = 0;
    } else {
        // The spinners are set first because the stored hours are read back from them below.
        if (reset) {
            if (start) start->SetValue(FACTORY_START_HOUR);
            if (end) end->SetValue(FACTORY_END_HOUR);
        }
        NVRAMData.Options[OptEroticGames] = EROTIC_TIMED;
        if (start) NVRAMData.EroticStartHour = static_cast<uint16_t>(start->GetValue() & HOUR_BITS);
        if (end) NVRAMData.EroticEndHour = static_cast<uint16_t>(end->GetValue() & HOUR_BITS);
    }
    // Same mask as the erotic row: redraws bits 1, 2, 4 and 8 and leaves the continue row alone.
    UpdateOptions(15);
}

// The cost is stored before the redraw, which copies it from the image into the spinner. Switching
// off stores 0, so the former cost is not remembered.
void GSM_OP_Page1::ToggleAllowGameContinue()
{
    SetOptionValue(OptGameContinue, IsPressed(CONTINUE_TOGGLE) ? TK_TRUE : TK_FALSE);
    SetContinueCost();
    UpdateOptions(CONTINUE_ROW);
}

// Stores 0 when the option is off or the spinner is missing. The value is limited before the cast
// to one byte: 300 becomes 255, where the cast alone would give 44.
void GSM_OP_Page1::SetContinueCost()
{
    Spinner* cost = SpinnerAt(CONTINUE_COST);
    const int value = cost && IsPressed(CONTINUE_TOGGLE) ? cost->GetValue() : 0;
    NVRAMData.ContinueCost = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

GSM_OP_Page2::GSM_OP_Page2(KorbaGlobals* globals, MenuSystem* parent)
    : OptionPage(
        globals, parent, MakeOptionSheet(LAYER_SUBSCREEN, PAGE2_ROWS, OptionHelp, Count(OptionHelp), FIRST_HELP))
{
}

// Pages 2 to 4 differ only in row table, help texts and layout; toggling and redrawing are left to
// OptionPage.
void GSM_OP_Page2::Open()
{
    OptionPage::Open();
    LoadPage(GAMES_DIR, "games.options.page2.layout");
}

GSM_OP_Page3::GSM_OP_Page3(KorbaGlobals* globals, MenuSystem* parent)
    : OptionPage(
        globals, parent, MakeOptionSheet(LAYER_SUBSCREEN, PAGE3_ROWS, OptionHelp, Count(OptionHelp), FIRST_HELP))
{
}

void GSM_OP_Page3::Open()
{
    OptionPage::Open();
    LoadPage(GAMES_DIR, "games.options.page3.layout");
}

// Shares FIRST_HELP with the other pages, so the help areas in this layout must start at the same
// id, 4300.
GSM_OP_Page4::GSM_OP_Page4(KorbaGlobals* globals, MenuSystem* parent)
    : OptionPage(
        globals, parent, MakeOptionSheet(LAYER_SUBSCREEN, PAGE4_ROWS, OptionHelp, Count(OptionHelp), FIRST_HELP))
{
}

void GSM_OP_Page4::Open()
{
    OptionPage::Open();
    LoadPage(GAMES_DIR, "games.options.page4.layout");
}
