// The system menu's screens on the sprite tests' world: the main screen's
// buttons, the clock screen (spinners, the question, the clock seam and the
// theft rule), the quick-menu code, the two option pages and the player
// languages, each checked in the settings image.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "MachineClock.h"
#include "MachineRoot.h"
#include "NVRAMImage.h"
#include "OptionModel.h"
#include "STM_Options.h"
#include "STM_SelectLanguages.h"
#include "STM_SetQuickopPIN.h"
#include "STM_SetTime.h"
#include "Security.h"
#include "SystemMenu.h"
#include "SystemTestWorld.h"
#include "TestFiles.h"

using namespace system_test;

namespace {

// Each language is a single bit, in the order Install hands them out further down: Install(4)
// yields 1, 2, 4 and 8, which are these four constants, so the toggle with index 3 stands for
// FRENCH.
constexpr uint32_t ENGLISH = 0x1, GERMAN = 0x2, ITALIAN = 0x4, FRENCH = 0x8;

class SystemScreens : public SystemWorld { };

// Reads the times the clock seam wrote, as whitespace-separated numbers. Extraction fails at once
// on a missing or empty log, so both give an empty list, which the tests take as no request made.
std::vector<long long> ClockRequests()
{
    std::vector<long long> times;
    std::ifstream in(MachinePath(MACHINE_CLOCK_LOG));
    for (long long t; in >> t;) times.push_back(t);
    return times;
}

TEST_F(SystemScreens, MainScreenOffersTheQuickMenuCodeOnlyWhileTheQuickMenuIsOn)
{
    std::string layout;
    // Seven areas, two to a row, 100 apart across and 60 apart down. Button 3205 (i = 5) is laid
    // out at (100, 120), the place it keeps while all seven are shown.
    for (int i = 0; i < 7; ++i) layout += Area(3200 + i, 100 * (i % 2), 60 * (i / 2));
    WriteSystemLayout("system.main.layout", layout);
    for (int quickops : {0, 255}) {
        NVRAMData.Options[OptEnableQuickops] = static_cast<uint8_t>(quickops);
        OpenedMenu<STM_Main> screen(&KGlob, nullptr);
        const int shown = quickops ? 7 : 6;
        int place = 0;
        for (int i = 0; i < 7; ++i) {
            const int id = 3200 + i;
            // A hidden button leaves no gap. place does not advance here, so with the quick menu
            // off 3205 is expected in the fifth place, (0, 120), and 3206 moves up to (100, 120).
            if (!quickops && id == 3204) {
                EXPECT_TRUE(Hidden(screen, LAYER_SCREEN, id));
                continue;
            }
            int x = 0, y = 0, z = 0;
            screen.GetItem(LAYER_SCREEN, id)->control->GetLoc(&x, &y, &z);
            EXPECT_FALSE(Hidden(screen, LAYER_SCREEN, id)) << id;
            EXPECT_EQ(100 * (place % 2), x) << id << " quick menu " << quickops;
            EXPECT_EQ(60 * (place / 2), y) << id << " quick menu " << quickops;
            ++place;
        }
        // Counts the buttons that passed the checks above: 6 without the quick menu, 7 with it.
        EXPECT_EQ(shown, place);
    }
}

TEST_F(SystemScreens, MainScreenButtonsNameTheirScreens)
{
    WriteSystemLayout("system.main.layout", "");
    const struct {
        int button, screen;
    } buttons[] = {{3200, 101}, {3201, 2}, {3202, 3}, {3203, 4}, {3204, 5}, {3205, 6}, {3206, 7}};
    // Each button gets a freshly opened screen, because a click leaves the screen exiting with its
    // next menu already chosen.
    for (const auto& b : buttons) {
        OpenedMenu<STM_Main> screen(&KGlob, nullptr);
        Click(screen, LAYER_SCREEN, b.button);
        EXPECT_TRUE(screen.IsExiting()) << b.button;
        EXPECT_EQ(b.screen, screen.GetNextMenu()) << b.button;
    }
}

// The clock screen's spinners: hour, minute, month, day, year.
std::string ClockLayout()
{
    std::string text;
    // Every spinner's helpers are numbered from its own id less 5: for the year, 3245, the base is
    // 3240, its text box 3241 and its two touch areas 3242 and 3243, which the spinner names
    // through REFA, REFB and REFC.
    const int ids[] = {3205, 3215, 3225, 3235, 3245};
    // The day's range ends at 31 whatever the month, so keeping it within a shorter month is the
    // screen's work and not the spinner's.
    const char* ranges[][2] = {{"0", "23"}, {"0", "59"}, {"1", "12"}, {"1", "31"}, {"1970", "2037"}};
    for (int k = 0; k < 5; ++k) {
        const int base = ids[k] - 5;
        text += "TEXTBOX: \"CTRLID=" + std::to_string(base + 1) + "\" \"REFA=1\" \"X=" + std::to_string(100 * k)
            + "\" \"Y=100\"\n";
        text += Area(base + 2, 100 * k, 0) + Area(base + 3, 100 * k, 200);
        text += "SPINNER: \"CTRLID=" + std::to_string(ids[k]) + "\" \"REFA=" + std::to_string(base + 1)
            + "\" \"REFB=" + std::to_string(base + 2) + "\" \"REFC=" + std::to_string(base + 3)
            + "\" \"MIN=" + ranges[k][0] + "\" \"MAX=" + ranges[k][1] + "\" \"STEP=1\" \"TEXT=%d\"\n";
    }
    return text;
}

// Adds the clock layout and the yes/no box that the screen asks with when a changed time is left.
// The base SetUp runs first, then the files are written, and each test opens its screen after
// that.
class ClockScreen : public SystemScreens {
protected:
    void SetUp() override
    {
        SystemScreens::SetUp();
        WriteSystemLayout("system.settime.layout", ClockLayout());
        WriteYesNoBox();
    }
    // The id must be one of the five spinners in ClockLayout, since the cast yields null for any
    // other kind of control.
    static Spinner* Spin(STM_SetTime& s, int id) { return dynamic_cast<Spinner*>(s.GetItem(3000, id)->control); }
    // The spinner shows value and tells its screen, as a touch on it would.
    static void Turn(STM_SetTime& s, int id, int value)
    {
        Spin(s, id)->SetValue(value);
        s.ProcessCommand(3000, id, CMD_SPINNER_CHANGE);
    }
    // Year and month go before the day because the screen cuts the day to the month then showing.
    // Were 29 set first and February chosen while a common year stood, the day would drop to 28
    // and stay there when 2028 followed.
    static void Set(STM_SetTime& s, int year, int month, int day, int hour, int minute)
    {
        Turn(s, 3245, year);
        Turn(s, 3225, month);
        Turn(s, 3235, day);
        Turn(s, 3205, hour);
        Turn(s, 3215, minute);
    }
};

TEST_F(ClockScreen, ShowsTheTimeAndAsksNothingWhenLeftUntouched)
{
    OpenedMenu<STM_SetTime> screen(&KGlob, nullptr);
    // Taken just after the screen opened. The checks compare the date and leave out hour and
    // minute, so a minute that passes in between does not matter.
    const time_t now = time(nullptr);
    tm t;
    localtime_r(&now, &t);
    // tm_year counts from 1900 and tm_mon from 0, while the spinners show the calendar's own
    // numbers.
    EXPECT_EQ(t.tm_year + 1900, Spin(screen, 3245)->GetValue());
    EXPECT_EQ(t.tm_mon + 1, Spin(screen, 3225)->GetValue());
    EXPECT_EQ(t.tm_mday, Spin(screen, 3235)->GetValue());
    Script({{20, 420}}); // a yes, were anything asked
    // Back is the command that would raise the question. With no spinner turned the screen has to
    // leave directly, so the frame count stays at zero and the scripted yes goes unused.
    screen.ProcessCommand(0, 0, CMD_BACK);
    EXPECT_EQ(0u, toolkit_test::gFrame) << "a question was shown";
    EXPECT_TRUE(ClockRequests().empty());
    EXPECT_TRUE(screen.IsExiting());
}

TEST_F(ClockScreen, TheDayStaysWithinTheMonthLeapYearsIncluded)
{
    const struct {
        int year, day, month, shownDay, keptDay;
    } cases[] = {
        {2027, 31, 2, 28, 28}, // common year
        {2028, 31, 2, 29, 29}, // leap year
        {2100, 30, 2, 28, 28}, // century, not a leap year
        {2000, 30, 2, 29, 29}, // 400th year
        {2027, 31, 4, 30, 30},
        {2027, 15, 2, 15, 15},
    };
    for (const auto& c : cases) {
        OpenedMenu<STM_SetTime> screen(&KGlob, nullptr);
        Turn(screen, 3245, c.year);
        // January has 31 days, so the day set next is taken whole whatever the month the screen
        // opened in. The turn to c.month is then what cuts it: 31 becomes 30 for April, and 15
        // stays 15 for February.
        Turn(screen, 3225, 1);
        Turn(screen, 3235, c.day);
        Turn(screen, 3225, c.month);
        EXPECT_EQ(c.shownDay, Spin(screen, 3235)->GetValue()) << c.year << "-" << c.month << "-" << c.day;
        // The spinner and the time the screen holds are checked apart, since a day corrected on
        // the display alone would still be set wrongly.
        EXPECT_EQ(c.keptDay, screen.Time().tm_mday) << c.year << "-" << c.month << "-" << c.day;
    }
    // A leap day carried into a common year by the year spinner.
    OpenedMenu<STM_SetTime> screen(&KGlob, nullptr);
    Set(screen, 2028, 2, 29, 10, 0);
    // The month is not touched here, so the year's change has to check the day by itself: 29
    // February 2028 becomes 28 February 2027.
    Turn(screen, 3245, 2027);
    EXPECT_EQ(28, screen.Time().tm_mday);
    EXPECT_EQ(28, Spin(screen, 3235)->GetValue());
}

TEST_F(ClockScreen, YesSetsTheClockThroughTheSeamAndASetBackFallsTheTheftDeterrentDue)
{
    const time_t now = time(nullptr);
    tm nowTm;
    localtime_r(&now, &nowTm);
    const struct {
        int yearOffset;
        bool theftOn, answerYes;
        bool requested;
        int32_t theftTime;
    } cases[] = {
        {-1, true, true, true, 1},       // set back with the deterrent on: due at once
        {+1, true, true, true, 12345},   // set forward: the reference stands
        {-1, false, true, true, 12345},  // deterrent off: untouched
        {-1, true, false, false, 12345}, // no: nothing changes
    };
    for (const auto& c : cases) {
        // Removed before each case so that a request logged by an earlier one is not counted
        // again.
        std::remove(MachinePath(MACHINE_CLOCK_LOG).c_str());
        NVRAMData.Options[OptTheftDeterrent] = c.theftOn ? 255 : 0;
        // A reference time unlike the 1 that marks the deterrent as due, so that an untouched
        // value and a changed one can be told apart.
        NVRAMData.TheftDetTime = 12345;
        // A whole year's offset makes the direction certain: 14 March of last year lies before now
        // and 14 March of next year after it, on whatever day the test runs.
        const int year = nowTm.tm_year + 1900 + c.yearOffset;
        OpenedMenu<STM_SetTime> screen(&KGlob, nullptr);
        Set(screen, year, 3, 14, 15, 9);
        // On the yes/no box x = 20 touches yes and x = 120 touches no. The touch is scripted
        // before the back command because that command does not return until the question is
        // answered.
        Script({{c.answerYes ? 20 : 120, 420}});
        testing::internal::CaptureStdout();
        screen.ProcessCommand(0, 0, CMD_BACK);
        testing::internal::GetCapturedStdout();
        EXPECT_GT(toolkit_test::gFrame, 0u) << "no question";
        tm want = {};
        want.tm_year = year - 1900;
        want.tm_mon = 2;
        want.tm_mday = 14;
        want.tm_hour = 15;
        want.tm_min = 9;
        // A negative tm_isdst lets mktime work out whether summer time holds on that date. A fixed
        // 0 or 1 could put the expected time an hour off.
        want.tm_isdst = -1;
        const std::vector<long long> requests = ClockRequests();
        if (c.requested) {
            // Has to be an ASSERT, since requests[0] is read next and an empty list has no such
            // element.
            ASSERT_EQ(1u, requests.size()) << year;
            // The seconds are the ones the screen opened with.
            const long long late = requests[0] - static_cast<long long>(mktime(&want));
            // want has no seconds, so a screen opened at 42 seconds past the minute gives late =
            // 42. Anything outside 0 to 59 means that another field differs.
            EXPECT_TRUE(late >= 0 && late < 60) << late;
        } else {
            EXPECT_TRUE(requests.empty());
        }
        EXPECT_EQ(c.theftTime, NVRAMData.TheftDetTime) << year << " theft " << c.theftOn;
        EXPECT_TRUE(screen.IsExiting());
    }
    // The seam records the request instead of moving the machine's time. The 300 seconds leave
    // room for the time the cases themselves take.
    EXPECT_LT(std::abs(static_cast<long long>(time(nullptr) - now)), 300) << "the host's clock moved";
}

class QuickopPin : public SystemScreens {
protected:
    void SetUp() override
    {
        SystemScreens::SetUp();
        std::string layout;
        // Digit 1 is button 3200 and digit 6 is 3205, hence the 3200 + d - 1 in the test. Button
        // 3400 stores the code.
        for (int d = 0; d < 6; ++d) layout += Area(3200 + d, 50 * d, 0);
        layout += "TEXTBOX: \"CTRLID=3301\" \"REFA=1\" \"Y=100\"\n" + Area(3400, 0, 200);
        WriteSystemLayout("system.setquickoppin.layout", layout);
    }
};

TEST_F(QuickopPin, TheFirstDigitStartsANewCodeOfAtMostSixDigits)
{
    // Digits are appended in decimal: 1, 2, 3, 4, 5, 6 give 123456. The 4242 set before each case
    // counts as the old code, which the first digit discards instead of extending.
    const struct {
        std::vector<int> digits;
        bool store;
        uint32_t stored;
    } cases[] = {
        {{}, true, 4242},                                                   // stored unchanged
        {{3}, true, 3},                                                     // the first digit replaces the code
        {{1, 2, 3, 4, 5, 6, 1}, true, 123456},                              // a seventh digit is ignored
        {{6, 5, 4, 3, 2, 1, 6, 6, 6}, true, 654321}, {{2, 2}, false, 4242}, // leaving otherwise keeps the code
    };
    for (const auto& c : cases) {
        NVRAMData.QuickopPIN = 4242;
        OpenedMenu<STM_SetQuickopPIN> screen(&KGlob, nullptr);
        EXPECT_EQ(4242u, screen.Code());
        for (int d : c.digits) Click(screen, LAYER_SCREEN, 3200 + d - 1);
        if (c.store) Click(screen, LAYER_SCREEN, 3400);
        // Digits change the screen's own code, and the settings follow on store. After 2, 2
        // without a store they still hold 4242, and the screen is still open.
        EXPECT_EQ(c.stored, NVRAMData.QuickopPIN);
        EXPECT_EQ(c.store, screen.IsExiting() != 0);
    }
    // Looked up once after all the cases, so it shows that the sound was played at some point and
    // not which touch played it.
    EXPECT_NE(std::string::npos, SoundLog().find("bong1"));
}

TEST_F(QuickopPin, ALockedCodeScreenClosesWhenThePinIsRefused)
{
    NVRAMData.SecurityLocks = SECURE_QUICKOP_PIN;
    NVRAMData.QuickopPIN = 11;
    OpenedMenu<STM_SetQuickopPIN> screen(&KGlob, nullptr);
    // The refusal takes effect while the screen opens: it is exiting before any command reaches
    // it, the main menu is already chosen, and the store button was not created.
    EXPECT_TRUE(screen.IsExiting());
    EXPECT_EQ(MENU_MAIN, screen.GetNextMenu());
    EXPECT_EQ(nullptr, screen.GetItem(LAYER_SCREEN, 3400)) << "nothing shown";
}

// The option pages: each row a toggle, a help area and the row's group.
std::string PageLayout(const std::vector<int>& toggles, int helps, bool page2)
{
    std::string text;
    int y = 0;
    for (int t : toggles) {
        // Ids derive from the toggle's: 4102 has its help area at 4105 and its group at 4109.
        // Toggles lie at least 10 apart, so the rows' ids do not collide.
        text += Toggle(t, 0, y) + Area(t + 3, 300, y);
        text += "GROUP(CTRLGROUP): \"CTRLID=" + std::to_string(t + 7) + "\" \"REFA=" + std::to_string(t)
            + "\" \"REFB=" + std::to_string(t + 3) + "\"\n";
        y += 50;
    }
    for (int h = 0; h < helps; ++h) text += Area(4300 + h, 400, 50 * h);
    // Page two has two buttons besides its toggles: 4103 opens the language selection and 4112
    // steps the default language. On page one 4112 is a toggle, so the same id means different
    // things on the two pages.
    if (page2)
        text += "POPBUTTON: \"CTRLID=4103\" \"REFA=1\" \"REFB=1\" \"X=200\" \"Y=0\"\n"
                "POPBUTTON: \"CTRLID=4112\" \"REFA=1\" \"REFB=1\" \"X=200\" \"Y=50\"\n";
    return text;
}

class OptionPages : public SystemScreens {
protected:
    void SetUp() override
    {
        SystemScreens::SetUp();
        WriteSystemLayout("system.options.page1.layout", PageLayout({4102, 4112, 4122, 4132, 4142, 4152}, 6, false));
        WriteSystemLayout("system.options.page2.layout", PageLayout({4102, 4122, 4132}, 4, true));
        // The frame around both pages: 3200 goes to the previous page and 3201 to the next, with
        // toggles 3300 and 3301 joined in one group.
        WriteSystemLayout("system.options.layout",
            Area(3200, 0, 400) + Area(3201, 50, 400) + Toggle(3300, 100, 400) + Toggle(3301, 150, 400)
                + "GROUP(TOGGLEGROUP): \"CTRLID=3399\" \"MODE=1\" \"REFA=3300\" \"REFB=3301\"\n");
    }
};

TEST_F(OptionPages, PageOneShowsTheQuickMenuFunctionsOnlyWhileTheQuickMenuIsOn)
{
    // The volume function is on while the quick menu itself is off. The page must keep that
    // setting and show it pressed once the quick menu is switched on.
    NVRAMData.Options[OptQuickopVolume] = 255;
    {
        OpenedMenu<STM_OP_Page1> page(&KGlob, nullptr);
        EXPECT_FALSE(Hidden(page, LAYER_SUBSCREEN, 4102));
        for (int t : {4112, 4122, 4132, 4142, 4152}) EXPECT_TRUE(Hidden(page, LAYER_SUBSCREEN, t)) << t;

        TouchToggle(page, LAYER_SUBSCREEN, 4102);
        EXPECT_EQ(255, NVRAMData.Options[OptEnableQuickops]);
        for (int t : {4112, 4122, 4132, 4142, 4152}) EXPECT_FALSE(Hidden(page, LAYER_SUBSCREEN, t)) << t;
        EXPECT_TRUE(Pressed(page, LAYER_SUBSCREEN, 4132)) << "the volume function was on";
        EXPECT_FALSE(Pressed(page, LAYER_SUBSCREEN, 4112));

        TouchToggle(page, LAYER_SUBSCREEN, 4112);
        EXPECT_EQ(255, NVRAMData.Options[OptQuickopHiScores]);
        // A second touch takes the high score function off again, and the next line does the same
        // for the volume, leaving the quick menu on with no function.
        TouchToggle(page, LAYER_SUBSCREEN, 4112);
        TouchToggle(page, LAYER_SUBSCREEN, 4132);
        EXPECT_EQ(0, NVRAMData.Options[OptQuickopHiScores]);
        EXPECT_EQ(0, NVRAMData.Options[OptQuickopVolume]);
        EXPECT_EQ(255, NVRAMData.Options[OptEnableQuickops]) << "switched off only when the page is left";
    }
    // The block above ends the page's life, and leaving is the moment at which an empty quick menu
    // is switched off. Checked inside the block, the option would still be 255.
    EXPECT_EQ(0, NVRAMData.Options[OptEnableQuickops]) << "a quick menu without functions is not offered";

    NVRAMData.Options[OptEnableQuickops] = 255;
    // One function is enough to keep the quick menu on when the page is opened and left without a
    // touch.
    NVRAMData.Options[OptQuickopUpdate] = 255;
    {
        OpenedMenu<STM_OP_Page1> page(&KGlob, nullptr);
    }
    EXPECT_EQ(255, NVRAMData.Options[OptEnableQuickops]);
}

TEST_F(OptionPages, HelpOpensOnlyInTheFirstLanguage)
{
    WriteLayout("../backroom/util/", "utility.dialogbox.ok.layout",
        "TEXT: \"CTRLID=9400\" \"WIDTH=600\" \"HEIGHT=90\"\n"
        "ACTIVEAREA: \"CTRLID=9500\" \"X=0\" \"Y=400\" \"WIDTH=40\" \"HEIGHT=40\"\n");
    for (uint32_t language : {2u, 1u}) {
        NVRAMData.CurrentLanguage = language;
        OpenedMenu<STM_OP_Page2> page(&KGlob, nullptr);
        Script({{20, 420}});
        Click(page, LAYER_SUBSCREEN, 4303);
        // A help box that opens runs frames until the scripted touch at (20, 420) hits its button,
        // so the count tells whether it opened: above zero for language 1, zero for language 2.
        EXPECT_EQ(language == 1, toolkit_test::gFrame > 0) << language;
    }
}

TEST_F(OptionPages, TheDefaultLanguageStepsThroughThePlayerSlots)
{
    NVRAMData.PlrSelLanguages[0] = ENGLISH;
    NVRAMData.PlrSelLanguages[2] = FRENCH;
    NVRAMData.DefaultLanguage = FRENCH;
    {
        OpenedMenu<STM_OP_Page2> page(&KGlob, nullptr);
        EXPECT_EQ(FRENCH, NVRAMData.DefaultLanguage);
        // The default starts at FRENCH in slot 2, the last one filled, so the first click wraps to
        // ENGLISH in slot 0. The next passes over the empty slot 1 to reach FRENCH.
        const uint32_t steps[] = {ENGLISH, FRENCH, ENGLISH};
        for (uint32_t want : steps) {
            Click(page, LAYER_SUBSCREEN, 4112);
            EXPECT_EQ(want, NVRAMData.DefaultLanguage);
        }
    }
    // The steps ended on ENGLISH, which is now taken out of the slots. Opening the page must
    // replace a default no longer offered, and slot 2 comes before the GERMAN in slot 4.
    NVRAMData.PlrSelLanguages[0] = 0;
    NVRAMData.PlrSelLanguages[4] = GERMAN;
    {
        OpenedMenu<STM_OP_Page2> page(&KGlob, nullptr);
    }
    EXPECT_EQ(FRENCH, NVRAMData.DefaultLanguage) << "the first remaining slot";

    // The lookup itself does not wrap: from 0 it gives the first filled slot, from a language the
    // next filled one after it, and 0 after the last, for a language in no slot, or when all slots
    // are empty.
    const struct {
        uint32_t slots[8];
        uint32_t from, next;
    } cases[] = {
        {{0, ENGLISH, 0, FRENCH}, 0, ENGLISH},
        {{0, ENGLISH, 0, FRENCH}, ENGLISH, FRENCH},
        {{0, ENGLISH, 0, FRENCH}, FRENCH, 0},
        {{0, ENGLISH, 0, FRENCH}, ITALIAN, 0},
        {{}, 0, 0},
    };
    for (const auto& c : cases) {
        std::memcpy(NVRAMData.PlrSelLanguages, c.slots, sizeof c.slots);
        EXPECT_EQ(c.next, STM_OP_Page2::GetFirstPlayerSelectableLang(c.from)) << c.from;
    }
}

TEST_F(OptionPages, PageTwoShowsTheLanguageButtonWithItsOption)
{
    OpenedMenu<STM_OP_Page2> page(&KGlob, nullptr);
    EXPECT_TRUE(Hidden(page, LAYER_SUBSCREEN, 4103));
    TouchToggle(page, LAYER_SUBSCREEN, 4102);
    EXPECT_EQ(255, NVRAMData.Options[OptPlrSelLanguage]);
    EXPECT_FALSE(Hidden(page, LAYER_SUBSCREEN, 4103));
    TouchToggle(page, LAYER_SUBSCREEN, 4122);
    EXPECT_EQ(255, NVRAMData.Options[OptLangFlags]);
}

TEST_F(OptionPages, TheOptionsAlternateBetweenThePagesAndTheLanguagesAndBackLeaves)
{
    WriteSystemLayout("system.selectlanguages.layout", "");
    OpenedMenu<STM_Options> options(&KGlob, nullptr);
    // The running page as the loop sees it, frame by frame.
    static STM_Options* s_Options;
    static std::vector<int> s_Seen;
    // The frame hook captures nothing and reaches the screen and the list through statics. These
    // outlive the test body, so they are set afresh before the run.
    s_Options = &options;
    s_Seen.clear();
    toolkit_test::gEachFrame = [](size_t frame) {
        int current = 0, defaultId = 0;
        s_Options->GetSubMenus(&current, &defaultId);
        // Records a page when it differs from the last one seen, so the list holds the order of
        // pages and not one entry per frame.
        if (s_Seen.empty() || s_Seen.back() != current) s_Seen.push_back(current);
        // Next page, next page (back to 1), previous (to 2), open the
        // languages from page 2, back from the languages, back.
        switch (frame) {
        case 3:
            s_Options->ProcessCommand(LAYER_SCREEN, 3201, CMD_CLICK_LEFT);
            break;
        case 6:
            s_Options->ProcessCommand(LAYER_SCREEN, 3201, CMD_CLICK_LEFT);
            break;
        case 9:
            s_Options->ProcessCommand(LAYER_SCREEN, 3200, CMD_CLICK_LEFT);
            break;
        case 12:
            s_Options->SendCommand(s_Options, 0);
            break;
        case 15:
        // The same command has two effects: at frame 15 it closes the languages and returns to
        // page two, and at frame 18, with page two running, it leaves the options and ends Run.
        case 18:
            s_Options->ProcessCommand(0, 0, CMD_BACK);
            break;
        default:
            break;
        }
    };
    options.Run();
    // 100 is page one, 101 page two and 102 the language selection.
    EXPECT_EQ(std::vector<int>({100, 101, 100, 101, 102, 101}), s_Seen);
    // Pages count from 0, so 1 is page two, from which the options were left.
    EXPECT_EQ(1, options.Page());
    EXPECT_EQ(MENU_MAIN, options.GetNextMenu());
}

TEST_F(OptionPages, ALockedOptionsScreenClosesBeforeShowingAnything)
{
    NVRAMData.SecurityLocks = SECURE_OPTIONS;
    OpenedMenu<STM_Options> options(&KGlob, nullptr);
    EXPECT_TRUE(options.IsExiting());
    EXPECT_EQ(MENU_MAIN, options.GetNextMenu());
    EXPECT_EQ(nullptr, options.GetItem(LAYER_SCREEN, 3200));
    // Run on a screen that is already exiting has to return without starting a page, which the
    // sub-menu id of 0 below confirms.
    options.Run();
    int current = 0, defaultId = 0;
    options.GetSubMenus(&current, &defaultId);
    EXPECT_EQ(0, current) << "no page ran";
}

class Languages : public SystemScreens {
protected:
    void SetUp() override
    {
        SystemScreens::SetUp();
        std::string layout;
        // Ten toggles, 3201 to 3210, are the languages on offer and eight, 3301 to 3308, the
        // players' slots. Each set has its own group, naming its members REFA onwards, so that one
        // choice can stand in each column.
        for (int i = 0; i < 10; ++i) layout += Toggle(3201 + i, 0, 40 * i);
        layout += "GROUP(TOGGLEGROUP): \"CTRLID=3250\" \"MODE=0\"";
        for (int i = 0; i < 10; ++i)
            layout += " \"REF" + std::string(1, char('A' + i)) + "=" + std::to_string(3201 + i) + "\"";
        layout += "\n";
        for (int j = 0; j < 8; ++j) layout += Toggle(3301 + j, 300, 40 * j);
        layout += "GROUP(TOGGLEGROUP): \"CTRLID=3350\" \"MODE=0\"";
        for (int j = 0; j < 8; ++j)
            layout += " \"REF" + std::string(1, char('A' + j)) + "=" + std::to_string(3301 + j) + "\"";
        layout += "\n" + Area(3400, 500, 0) + Area(3401, 500, 100);
        WriteSystemLayout("system.selectlanguages.layout", layout);
        // Cleared here and again in TearDown, so that a list installed by one test does not reach
        // the next.
        for (uint32_t& a : KGlob.AvailableLanguages) a = 0;
    }
    void TearDown() override
    {
        for (uint32_t& a : KGlob.AvailableLanguages) a = 0;
        SystemScreens::TearDown();
    }
    static void Install(int count)
    {
        // Fills from the front, leaving later entries as they are. A test that installs a shorter
        // list after a longer one has to clear the array first.
        for (int i = 0; i < count; ++i) KGlob.AvailableLanguages[i] = 1u << i;
    }
    static void TouchAvailable(STM_SelectLanguages& s, int i) { TouchToggle(s, LAYER_SCREEN, 3201 + i, 3250); }
    static void TouchSlot(STM_SelectLanguages& s, int j) { TouchToggle(s, LAYER_SCREEN, 3301 + j, 3350); }
};

TEST_F(Languages, SlotsOfMissingOrRepeatedLanguagesAreEmptiedOnOpening)
{
    Install(4);
    // With 1, 2, 4 and 8 installed, 0x100 is missing and 0x3, being two bits at once, matches no
    // single language. Of a repeated language the first slot keeps it. Emptied slots stay where
    // they are, and later ones do not move up.
    const struct {
        uint32_t before[8], after[8];
    } cases[] = {
        {{ENGLISH, FRENCH, 0, 0x100, GERMAN, ENGLISH}, {ENGLISH, FRENCH, 0, 0, GERMAN, 0}},
        {{0x3, FRENCH, FRENCH}, {0, FRENCH, 0}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        std::memcpy(NVRAMData.PlrSelLanguages, c.before, sizeof c.before);
        OpenedMenu<STM_SelectLanguages> screen(&KGlob, nullptr);
        EXPECT_EQ(0, std::memcmp(NVRAMData.PlrSelLanguages, c.after, sizeof c.after)) << c.before[0];
    }
}

TEST_F(Languages, ALanguageGoesIntoOneSlotAndCanBeCleared)
{
    Install(4);
    OpenedMenu<STM_SelectLanguages> screen(&KGlob, nullptr);
    TouchAvailable(screen, 3); // FRENCH
    TouchSlot(screen, 2);
    // Assigning takes two touches, a language and then a slot, and is written to the settings at
    // once. Slot index 2 is toggle 3303, checked below.
    EXPECT_EQ(FRENCH, NVRAMData.PlrSelLanguages[2]);
    EXPECT_FALSE(Pressed(screen, LAYER_SCREEN, 3204)) << "both selections released";
    EXPECT_FALSE(Pressed(screen, LAYER_SCREEN, 3303));

    // FRENCH again, into another slot: the selection is released, nothing set.
    TouchAvailable(screen, 3);
    TouchSlot(screen, 5);
    // A language may stand in one slot at a time. FRENCH is still in slot 2, so slot 5 has to stay
    // empty.
    EXPECT_EQ(0u, NVRAMData.PlrSelLanguages[5]);

    // The slot holding FRENCH offers clearing; an empty one does not.
    TouchSlot(screen, 5);
    TouchSlot(screen, 2);
    EXPECT_FALSE(Hidden(screen, LAYER_SCREEN, 3401));
    // Clearing acts on the slot selected at the moment, here slot 2.
    Click(screen, LAYER_SCREEN, 3401);
    EXPECT_EQ(0u, NVRAMData.PlrSelLanguages[2]);
    TouchSlot(screen, 6);
    EXPECT_TRUE(Hidden(screen, LAYER_SCREEN, 3401));
}

TEST_F(Languages, MoreThanTenLanguagesArePagedByTen)
{
    for (int count : {10, 12}) {
        // Install overwrites just the entries it needs, so the list of the round before is wiped
        // first.
        for (uint32_t& a : KGlob.AvailableLanguages) a = 0;
        Install(count);
        OpenedMenu<STM_SelectLanguages> screen(&KGlob, nullptr);
        // Ten languages fill one page exactly, so the page button is hidden at 10 and appears from
        // the eleventh.
        EXPECT_EQ(count <= 10, Hidden(screen, LAYER_SCREEN, 3400)) << count;
        if (count <= 10) continue;
        const struct {
            int page;
            bool lastShown, thirdShown;
        } steps[] = {{1, false, true}, {0, true, true}, {1, false, true}};
        // With twelve languages page 0 fills all ten toggles, and page 1 holds the last two on
        // 3201 and 3202, leaving 3210 hidden. The second click wraps from page 1 back to 0.
        for (const auto& s : steps) {
            Click(screen, LAYER_SCREEN, 3400);
            EXPECT_EQ(s.page, screen.Page());
            EXPECT_EQ(s.lastShown, !Hidden(screen, LAYER_SCREEN, 3210)) << s.page;
            EXPECT_EQ(s.thirdShown, !Hidden(screen, LAYER_SCREEN, 3202)) << s.page;
        }
    }
}

} // namespace
