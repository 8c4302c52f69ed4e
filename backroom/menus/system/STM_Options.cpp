/*
 * Runs the system options as a frame with one child menu at a time: page 1, page 2 or the
 * languages screen. Run opens a child, waits for it to end and takes the next screen id from
 * mNextScreen. SetPage and the languages command therefore set that id and send CMD_EXIT_ALL to
 * the running child. The pages are built from row tables whose bits tell UpdateOptions what to
 * refresh, and the choices are kept in the settings image.
 */
#include "STM_Options.h"

#include <cstdio>

#include "KGSupport.h"
#include "NVRAMImage.h"
#include "OptionModel.h"
#include "STM_SelectLanguages.h"
#include "STM_TheftDeterrent.h"
#include "Security.h"
#include "SystemControls.h"
#include "kglob.h"

namespace {

constexpr const char* OPTIONS_LAYOUT = SystemOptions::LAYOUT;
constexpr const char* PAGE1_LAYOUT = SystemOptionsPage1::LAYOUT;
constexpr const char* PAGE2_LAYOUT = SystemOptionsPage2::LAYOUT;
constexpr int PREVIOUS_PAGE = SystemOptions::PREVIOUS_PAGE;
constexpr int NEXT_PAGE = SystemOptions::NEXT_PAGE;
constexpr int FIRST_PAGE_TOGGLE = SystemOptions::FIRST_PAGE_TOGGLE;
constexpr int PAGE_GROUP = 3399;
// Paging wraps round: Previous on page 0 goes to PAGES - 1 = 1, and Next on page 1 goes to 0. The
// page toggles have consecutive ids, so a toggle's offset is its page.
constexpr int PAGES = 2;
constexpr int SCREEN_PAGE1 = 100;
constexpr int SCREEN_PAGE2 = 101;
constexpr int SCREEN_LANGUAGES = 102;
constexpr int COMMAND_LANGUAGES = 0;
// Both pages' help areas start at the same id.
constexpr int FIRST_HELP_AREA = SystemOptionsPage1::FIRST_HELP_AREA;
static_assert(FIRST_HELP_AREA == SystemOptionsPage2::FIRST_HELP_AREA);

constexpr int OPEN_LANGUAGES = SystemOptionsPage2::OPEN_LANGUAGES;
constexpr int DEFAULT_LANGUAGE = SystemOptionsPage2::DEFAULT_LANGUAGE;
constexpr int NO_OPTION = -1;

// The six row bits together, 1 + 2 + 4 + 8 + 16 + 32 = 63. A new row on this page needs its bit
// added here.
constexpr int ALL_ROWS = 63;
// Switching the quick menu shows or hides every row under it.
const OptionRow PAGE1_ROWS[] = {
    {1, {4109, 0}, {4102, 0}, OptEnableQuickops, NO_OPTION, ALL_ROWS},
    {2, {4119, 0}, {4112, 0}, OptQuickopHiScores, OptEnableQuickops, 2},
    {4, {4129, 0}, {4122, 0}, OptQuickopVBB, OptEnableQuickops, 4},
    {8, {4139, 0}, {4132, 0}, OptQuickopVolume, OptEnableQuickops, 8},
    {16, {4149, 0}, {4142, 0}, OptQuickopCalibration, OptEnableQuickops, 16},
    {32, {4159, 0}, {4152, 0}, OptQuickopUpdate, OptEnableQuickops, 32},
};
// Page 2's bit 2 is the default-language button, not a row.
constexpr int DEFAULT_LANGUAGE_BIT = 2;
constexpr int THEFT_DETERRENT_BIT = 8;
// No row here depends on another option, unlike the five quick-menu functions of page 1, so each
// one's last field is just its own bit.
const OptionRow PAGE2_ROWS[] = {
    {1, {4109, 0}, {4102, 0}, OptPlrSelLanguage, NO_OPTION, 1},
    {4, {4129, 0}, {4122, 0}, OptLangFlags, NO_OPTION, 4},
    {THEFT_DETERRENT_BIT, {4139, 0}, {4132, 0}, OptTheftDeterrent, NO_OPTION, THEFT_DETERRENT_BIT},
};
// GetFirstPlayerSelectableLang indexes PlrSelLanguages up to this count, so it must not exceed the
// length of that array.
constexpr int LANGUAGE_SLOTS = 8;

} // namespace

// The texts stand in the order of PAGE1_ROWS, and the constructor passes their count, 6,
// separately; change the table, the texts and the count together.
const char* const STM_OP_Page1::OptionHelp[6] = {
    "<b>Enable Quickop</b>|Check this box to allow access to the following options without opening the game to access "
    "the setup button.  With Quickop enabled, you can access these options by touching the \"Options\" button on the "
    "main menu screen, then touching \"Quickop\" and entering your Quickop PIN.",
    "<b>Access Hi Score from Quickop</b>|Check this box to allow clearing of high scores through Quickop access.",
    "<b>Access VBB from Quickop</b>|Check this box to allow access to the video billboard through Quickop.",
    "<b>Access Volume Control from Quickop</b>|Check this box to allow access to the volume control through Quickop.",
    "<b>Access Calibration from Quickop</b>|Check this box to allow access to screen calibration through Quickop.",
    "<b>Access Rallyvanta update from Quickop</b>|Check this box to allow access to perform a Rallyvanta update "
    "through Quickop.",
};

// Four texts for three rows: the second belongs to the default-language button. The order follows
// the bits 1, 2, 4, 8 and not the indexes of PAGE2_ROWS.
const char* const STM_OP_Page2::OptionHelp[4] = {
    "<b>Player selectable language</b>|Touch this box to allow the player to select a language from the list of "
    "languages available.  Touch \"SET\" to select which languages will be displayed for the player to choose.  To "
    "clear a particular language from the list of choices the player will have, select it and touch \"Clear "
    "Language.\"",
    "<b>Default language</b>|Touch the language button until the language you wish to set as default appears.",
    "<b>Language buttons have flags</b>|Touch the box to display the language choices on the main menu (accessed "
    "through the language capsule icon) as flags in place of words.",
    "<b>Enable theft deterrent</b>|Touch the box to turn on theft deterrent.  You will be prompted to enter a PIN(4-8 "
    "digits), then to enter the theft deterrent time interval.  With this option selected, the game will "
    "automatically shut down at this interval and can only be reactivated by entering the PIN.  To avoid system "
    "shutdown, the theft deterrent must be turned off and turned back on again before the end of the interval is "
    "reached.",
};

STM_Options::STM_Options(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void STM_Options::Open()
{
    AddCommands({
        // The languages screen is asked for by page 2, through its parent.
        OnCommand(0, COMMAND_LANGUAGES, 0,
            [this] {
                // Ending page 2 hands control back to Run, which reads mNextScreen after the
                // page's own Run has returned.
                if (mSubMenu) SendCommand(mSubMenu, CMD_EXIT_ALL);
                mNextScreen = SCREEN_LANGUAGES;
            }),
        OnClick(LAYER_SCREEN, PREVIOUS_PAGE, [this] { SetPage(mPage == 0 ? PAGES - 1 : mPage - 1); }),
        OnClick(LAYER_SCREEN, NEXT_PAGE, [this] { SetPage(mPage == PAGES - 1 ? 0 : mPage + 1); }),
        OnClick(LAYER_SCREEN, FIRST_PAGE_TOGGLE, FIRST_PAGE_TOGGLE + PAGES - 1,
            [this](int ctrlId) { SetPage(ctrlId - FIRST_PAGE_TOGGLE); }),
    });
    MenuSystem::Open();
    // The lock is tested before the layout is loaded, so a locked screen leaves mLoaded false and
    // the destructor has no layout to remove.
    if (SecurityIsLocked(SECURE_OPTIONS)) {
        SetExit(TK_TRUE, MENU_MAIN);
        return;
    }
    if (!LoadMenuLayout(*this, LAYER_SCREEN, SYSTEM_DIR, OPTIONS_LAYOUT)) {
        SetExit(TK_TRUE, MENU_MAIN);
        return;
    }
    mLoaded = true;
}

STM_Options::~STM_Options()
{
    if (mLoaded) RemoveLayout(LAYER_SCREEN);
}

int STM_Options::Run()
{
    // Open may already have asked to leave, because of the lock or a layout that did not load;
    // then no page is created.
    if (mExit) return mExitCode;
    // mPage starts at -1, so this call gets past the same-page test and sets both the next screen
    // and the page toggle.
    SetPage(0);
    // StartupSubMenu makes a page for 100 and 101 only, so page 1 comes first as long as MENU_MAIN
    // has the value of SCREEN_PAGE1.
    int id = MENU_MAIN;
    while (id != 0 && !mExit) {
        if (id == SCREEN_LANGUAGES) {
            id = RunSelectLanguages();
            continue;
        }
        MenuSystem* page = StartupSubMenu(id);
        if (!page) break;
        SetSubMenu(page, id, id);
        page->Run();
        // Cleared before the delete, so SetPage and the languages command cannot send an exit to a
        // page that is gone.
        mSubMenu = nullptr;
        // A page that ends without a new choice leaves mNextScreen as it was, and the same page is
        // opened again unless mExit is set.
        id = mNextScreen;
        delete page;
    }
    return mExitCode;
}

MenuSystem* STM_Options::StartupSubMenu(int id)
{
    if (id == SCREEN_PAGE1) return OpenMenu<STM_OP_Page1>(mGlobals, this);
    if (id == SCREEN_PAGE2) return OpenMenu<STM_OP_Page2>(mGlobals, this);
    SetExit(0, 0);
    return nullptr;
}

void STM_Options::SetPage(int page)
{
    // Touching the toggle of the page already shown must not close and reopen it.
    if (page == mPage) return;
    mPage = page;
    mNextScreen = page == 0 ? SCREEN_PAGE1 : SCREEN_PAGE2;
    if (mSubMenu) SendCommand(mSubMenu, CMD_EXIT_ALL);
    // The arrows change the page too, so the toggle is set from here to keep it in step with
    // mPage.
    if (_LayoutGroupList* group = GetGroup(LAYER_SCREEN, PAGE_GROUP))
        if (auto* toggles = dynamic_cast<ToggleGroup*>(group->group)) toggles->SetSelection(FIRST_PAGE_TOGGLE + page);
}

int STM_Options::ProcessCommand(int layer, int ctrlId, int command)
{
    if (command == CMD_BACK) {
        int current = 0, defaultId = 0;
        GetSubMenus(&current, &defaultId);
        // Back on a page closes the options. On the languages screen it must not, because the
        // operator returns from there to page 2.
        if (current != SCREEN_LANGUAGES) SetExit(TK_TRUE, MENU_MAIN);
    }
    return MenuSystem::ProcessCommand(layer, ctrlId, command);
}

void STM_Options::ShowPageControls(int on)
{
    for (int id : {PREVIOUS_PAGE, NEXT_PAGE, FIRST_PAGE_TOGGLE, FIRST_PAGE_TOGGLE + 1}) {
        _LayoutItem* item = GetItem(LAYER_SCREEN, id);
        if (!item) continue;
        // ShowState counts the other way from the parameter: 0 shows and 1 hides. Touch areas are
        // also disabled, so that a hidden control does not react.
        item->control->ShowState(on ? 0 : 1);
        if (auto* area = dynamic_cast<ActiveArea*>(item->control)) area->Enable(on);
    }
}

int STM_Options::RunSelectLanguages()
{
    ShowPageControls(TK_FALSE);
    MenuSystem* languages = OpenMenu<STM_SelectLanguages>(mGlobals, this);
    SetSubMenu(languages, SCREEN_LANGUAGES, 0);
    languages->Run();
    mSubMenu = nullptr;
    delete languages;
    ShowPageControls(TK_TRUE);
    // Without this mNextScreen would still be SCREEN_LANGUAGES, and Run would open the languages
    // again as soon as page 2 ended for the exit alone.
    mNextScreen = SCREEN_PAGE2;
    return SCREEN_PAGE2;
}

STM_OP_Page1::STM_OP_Page1(KorbaGlobals* globals, MenuSystem* parent)
    : OptionPage(globals, parent, MakeOptionSheet(LAYER_SUBSCREEN, PAGE1_ROWS, OptionHelp, 6, FIRST_HELP_AREA))
{
}

void STM_OP_Page1::Open()
{
    OptionPage::Open();
    if (!LoadPage(SYSTEM_DIR, PAGE1_LAYOUT)) SetExit(TK_TRUE, MENU_MAIN);
}

// A quick menu without functions is not offered.
STM_OP_Page1::~STM_OP_Page1()
{
    const int functions[]
        = {OptQuickopHiScores, OptQuickopVBB, OptQuickopVolume, OptQuickopCalibration, OptQuickopUpdate};
    bool any = false;
    for (int option : functions) any = any || IsOptionOn(option);
    // Done when Run deletes the page, so a mere switch to page 2 with all five functions off also
    // turns the quick menu off.
    if (!any) SetOptionValue(OptEnableQuickops, 0);
}

STM_OP_Page2::STM_OP_Page2(KorbaGlobals* globals, MenuSystem* parent)
    : OptionPage(globals, parent, MakeOptionSheet(LAYER_SUBSCREEN, PAGE2_ROWS, OptionHelp, 4, FIRST_HELP_AREA))
{
}

void STM_OP_Page2::Open()
{
    AddCommands({
        OnClick(LAYER_SUBSCREEN, DEFAULT_LANGUAGE, [this] { SetNextDefaultLanguage(); }),
        OnClick(LAYER_SUBSCREEN, OPEN_LANGUAGES,
            [this] {
                // The page does not open the languages itself: the parent ends it, deletes it and
                // then runs that screen in its place.
                if (mParent) SendCommand(mParent, COMMAND_LANGUAGES);
            }),
    });
    OptionPage::Open();
    if (!LoadPage(SYSTEM_DIR, PAGE2_LAYOUT)) SetExit(TK_TRUE, MENU_MAIN);
}

uint32_t STM_OP_Page2::GetFirstPlayerSelectableLang(uint32_t lang)
{
    int slot = 0;
    if (lang) {
        // A language found in no slot leaves slot at 8, which skips the search below and gives 0.
        slot = LANGUAGE_SLOTS;
        for (int i = 0; i < LANGUAGE_SLOTS; ++i) {
            if (NVRAMData.PlrSelLanguages[i] == lang) {
                slot = i + 1;
                break;
            }
        }
    }
    // With slots {A, 0, B, 0, ...}, 0 gives A, A gives B past the gap, and B gives 0; the caller
    // does the wrapping.
    for (; slot < LANGUAGE_SLOTS; ++slot)
        if (NVRAMData.PlrSelLanguages[slot]) return NVRAMData.PlrSelLanguages[slot];
    return 0;
}

void STM_OP_Page2::UpdateOptions(int mask)
{
    OptionPage::UpdateOptions(mask);
    if (mask & 1) ShowItem(LAYER_SUBSCREEN, OPEN_LANGUAGES, IsOptionOn(OptPlrSelLanguage) ? 0 : 1);
    if (mask & DEFAULT_LANGUAGE_BIT) {
        bool listed = false;
        // An empty slot must not count as a match for a default of 0, hence the test of slot
        // itself.
        for (uint32_t slot : NVRAMData.PlrSelLanguages) listed = listed || (slot && slot == NVRAMData.DefaultLanguage);
        // Refreshing the button also repairs the setting: a default that is no longer among the
        // player slots becomes the first filled one, or 0 when all are empty.
        if (!listed) NVRAMData.DefaultLanguage = GetFirstPlayerSelectableLang(0);
        if (_LayoutItem* item = GetItem(LAYER_SUBSCREEN, DEFAULT_LANGUAGE))
            if (auto* button = dynamic_cast<Button*>(item->control))
                button->SetText(const_cast<char*>(KG_GetLangAbreviation(static_cast<int>(NVRAMData.DefaultLanguage))),
                    nullptr, 0, 0xFFFFFF);
    }
}

void STM_OP_Page2::ToggleRow(const OptionRow& row)
{
    if (row.option != OptTheftDeterrent) {
        OptionPage::ToggleRow(row);
        return;
    }
    // The toggle has already changed with the touch, so pressed means the operator wants the
    // deterrent on.
    const bool pressed = IsPressed(row.toggles[0]);
    // Arming sets a PIN and a period; disarming needs the PIN. An abandoned
    // arming leaves the option off, a wrong PIN leaves it on.
    if (pressed)
        SetOptionValue(OptTheftDeterrent, TheftDeterrent(0) ? 1 : 0);
    else
        SetOptionValue(OptTheftDeterrent, TheftDeterrent(-1) ? 0 : 1);
    // Draws the row from the stored option again, since after an abandoned arming or a wrong PIN
    // the toggle shows the opposite of it.
    UpdateOptions(THEFT_DETERRENT_BIT);
}

void STM_OP_Page2::SetNextDefaultLanguage()
{
    uint32_t next = GetFirstPlayerSelectableLang(NVRAMData.DefaultLanguage);
    // Wraps from the last filled slot to the first. With a single language the same one comes
    // back, and with none the default becomes 0.
    if (!next) next = GetFirstPlayerSelectableLang(0);
    NVRAMData.DefaultLanguage = next;
    UpdateOptions(DEFAULT_LANGUAGE_BIT);
}
