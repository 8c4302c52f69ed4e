// The system menu under Xvfb on a machine laid out by make-machine: the
// stand-alone setup changes the quick menu's code, which then opens the
// quick menu from the player screen's code entry in the front end; arms,
// checks and disarms the theft deterrent on the options' second page, sets
// the clock back through the clock seam (the host's clock untouched), and
// the front end then locks the machine at once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FrontEndScreens.h"
#include "MachineClock.h"
#include "NVRAMImage.h"
#include "OperatorRun.h"
#include "PicturePixels.h"
#include "ScreenTest.h"
#include "TestFiles.h"
#include "TestMachine.h"
#include "WaitFor.h"

using testsupport::Screenshot;

namespace {

using Place = testsupport::OperatorRun::Place;
// The operator setup's main menu: the system category; the frame's back
// and exit; the exit question's yes.
const Place kSystemButton = {226, 316};
const Place kBackButton = {470, 448};
// The system menu's first screen with all seven buttons, two to a row from
// (60, 90), 240 and 64 apart; a button is found near its left edge.
Place SystemButton(int k)
{
    return {60 + 240 * (k % 2) + 100, 90 + 64 * (k / 2) + 25};
}
Place SystemButtonEdge(int k)
{
    return {60 + 240 * (k % 2) + 10, 90 + 64 * (k / 2) + 25};
}
// The clock: the year's down key.
const Place kYearDown = {524 + 30, 280 + 25};
// The quick-menu code: digits 1..6 on keys three to a row from (222, 180).
Place CodeDigit(int d)
{
    return {222 + 66 * ((d - 1) % 3) + 28, 180 + 54 * ((d - 1) / 3) + 22};
}
const Place kStoreCode = {320, 334};
// The options: page 2's tab, its theft deterrent and flags switches.
const Place kPage2Tab = {405, 392};
const Place kFlagsSwitch = {80, 202};
const Place kTheftSwitch = {80, 248}, kTheftSwitchEdge = {73, 253};
// Page 2's player language switch and its SET button; the language
// selection's first player slot and its clear button.
const Place kPlayerLanguages = {80, 110}, kPlayerLanguagesEdge = {73, 115};
const Place kSetLanguages = {460, 110};
const Place kFirstSlot = {410, 140}, kFirstSlotEdge = {345, 140}, kClearSlot = {480, 340};
// The theft deterrent's keypads (arming from (360, 100), checking from
// (222, 220)), its period buttons from (76, 290) and done.
Place ArmKey(int index)
{
    return {360 + 66 * (index % 3) + 28, 100 + 54 * (index / 3) + 22};
}
Place CheckKey(int index)
{
    return {222 + 66 * (index % 3) + 28, 220 + 54 * (index / 3) + 22};
}
Place Week(int weeks)
{
    return {76 + 46 * (weeks - 1) + 20, 290 + 20};
}
Place WeekEdge(int weeks)
{
    return {76 + 46 * (weeks - 1) + 5, 290 + 20};
}
const Place kDone = {190, 360};
// The quick menu's first button.
const Place kQuickButton = {220, 105};

int KeyIndex(char c)
{
    return c == '0' ? 10 : c - '1';
}

class SystemScreenRun : public testsupport::OperatorRun {
protected:
    SystemScreenRun() : OperatorRun("korba-system") { }
    void SetUp() override
    {
        OperatorRun::SetUp();
        if (HasFatalFailure()) return;
        // Read before any run: a program's first load converts the files.
        LoadFrontEndArt();
        if (HasFatalFailure()) return;
        const std::string menus = root_ + "/usr/local/share/orvel/menugraphics/";
        key_ = ArtPixel("util/key.pcx", 6, 22);
        check_ = ArtPixel("cats/system/check.pcx", 13, 25);
        checkOn_ = ArtPixel("cats/system/check_dn.pcx", 13, 25);
        weekOn_ = ArtPixel("cats/system/week_dn.pcx", 5, 20);
        spin_ = ArtPixel("cats/system/spindown.pcx", 6, 25);
        lock_ = testsupport::PicturePixel565(menus + "shutdown/lock.pcx", 100, 60);
        language_ = ArtPixel("cats/system/language.pcx", 5, 20);
        ASSERT_NE(0, categoryButton_);
        ASSERT_NE(check_, checkOn_);
    }
    // The stand-alone setup at the system menu's first screen.
    void OpenSystemMenu()
    {
        ASSERT_TRUE(StartedOn(BACKROOM_STANDALONE, "opmenu", kSystemButton, categoryButton_)) << Said();
        ASSERT_TRUE(OpenScreen(kSystemButton, "system", SystemButtonEdge(6), categoryButton_)) << Said();
    }

    // A first visit writes the factory settings; then the quick menu is
    // switched on with its volume screen, so the system menu shows all seven
    // buttons and the quick menu a function.
    void FirstVisit()
    {
        ASSERT_TRUE(StartedOn(BACKROOM_STANDALONE, "opmenu", kSystemButton, categoryButton_)) << Said();
        ExitOperatorMenus();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SetOption(OptEnableQuickops, 255));
        ASSERT_TRUE(SetOption(OptQuickopVolume, 255));
    }

    uint16_t key_ = 0, check_ = 0, checkOn_ = 0, weekOn_ = 0, spin_ = 0, lock_ = 0, language_ = 0;
};

TEST_F(SystemScreenRun, ANewQuickMenuCodeOpensTheQuickMenuFromThePlayerScreen)
{
    FirstVisit();
    if (HasFatalFailure()) return;
    OpenSystemMenu();
    if (HasFatalFailure()) return;

    ASSERT_TRUE(OpenScreen(SystemButton(4), "system.setquickoppin", {CodeDigit(1).x - 22, CodeDigit(1).y}, key_))
        << "no digit keys\n"
        << Said();
    for (int d : {3, 4, 2, 1, 5, 6, 6}) ASSERT_TRUE(Touch(CodeDigit(d)));
    ASSERT_TRUE(OpenScreen(kStoreCode, "system.main", SystemButtonEdge(4), categoryButton_))
        << "the code screen stayed\n"
        << Said();

    // The volume slider shows the frame of its percent: filled to the right
    // end at 100, empty at 0 (the track's own colour left of the fill).
    ASSERT_TRUE(OpenScreen(SystemButton(3), "system.volumecontrol", SystemButtonEdge(3), categoryButton_, false))
        << Said();
    const Place track = {126, 270}, right = {520, 270};
    auto filled = [&](bool full) {
        return testsupport::WaitForScreen(
            *x_, shot_,
            [&](const Screenshot& s) { return (s.Pixel565(right.x, right.y) != s.Pixel565(track.x, track.y)) == full; },
            8000);
    };
    ASSERT_TRUE(filled(false)) << "the factory volume fills the slider to its right end";
    for (int attempt = 0; attempt < 4 && !filled(true); ++attempt) Touch({600, 270});
    EXPECT_TRUE(filled(true)) << "100 percent does not fill the slider";
    for (int attempt = 0; attempt < 4 && !filled(false); ++attempt) Touch({100, 270});
    EXPECT_TRUE(filled(false)) << "0 percent leaves the slider filled";
    ExitOperatorMenus();
    if (HasFatalFailure()) return;
    NVRAMImage image;
    ASSERT_TRUE(ReadSettings(image));
    EXPECT_EQ(342156u, image.QuickopPIN) << "six digits of seven, the first replacing the old code";
    EXPECT_EQ(20, image.SystemVolume);

    StartFrontEnd(KORBA_BIN);
    if (HasFatalFailure()) return;
    OpenQuickMenu("342156");
    if (HasFatalFailure()) return;
    EXPECT_TRUE(WaitShown(kQuickButton, categoryButton_)) << "the quick menu shows no function";
    const size_t left = report_.Mark();
    ExitOperatorMenus(false);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitScreen("mainmenu", left)) << "the player menus did not come back\n" << Said();
    EXPECT_TRUE(WaitForBackdrop(mainMenu_)) << "the main menu stands but is not drawn\n" << Said();
}

TEST_F(SystemScreenRun, TheftDeterrentArmedChecksAndAClockSetBackLocksTheFrontEnd)
{
    FirstVisit();
    if (HasFatalFailure()) return;
    OpenSystemMenu();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(OpenScreen(SystemButton(6), "system.options", SystemButtonEdge(6), categoryButton_, false)) << Said();
    ASSERT_TRUE(OpenScreen(kPage2Tab, "system.options.page2", kTheftSwitchEdge, check_)) << "no second page\n"
                                                                                         << Said();

    auto arm = [&](const char* pin, int weeks) {
        ASSERT_TRUE(OpenScreen(kTheftSwitch, "system.theftdeterrent", {ArmKey(0).x - 22, ArmKey(0).y}, key_))
            << "no arming keypad\n"
            << Said();
        for (int round = 0; round < 2; ++round) {
            for (const char* c = pin; *c; ++c) ASSERT_TRUE(Touch(ArmKey(KeyIndex(*c))));
            ASSERT_TRUE(Touch(ArmKey(11)));
        }
        ASSERT_TRUE(TouchUntil(Week(weeks), WeekEdge(weeks), weekOn_)) << "no period buttons\n" << Said();
        ASSERT_TRUE(TouchUntil(kDone, {ArmKey(0).x - 22, ArmKey(0).y}, key_, false));
    };
    auto check = [&](const char* pin) {
        ASSERT_TRUE(OpenScreen(kTheftSwitch, "system.theftdetpincheck", {CheckKey(0).x - 22, CheckKey(0).y}, key_))
            << "no PIN check\n"
            << Said();
        for (const char* c = pin; *c; ++c) ASSERT_TRUE(Touch(CheckKey(KeyIndex(*c))));
        ASSERT_TRUE(TouchUntil(CheckKey(11), {CheckKey(0).x - 22, CheckKey(0).y}, key_, false));
    };
    arm("2468", 3);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitShown(kTheftSwitchEdge, checkOn_)) << "armed, the switch is on";
    check("02468"); // the stored digits after a zero: wrong
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitShown(kTheftSwitchEdge, checkOn_)) << "a wrong PIN turned the deterrent off";
    check("2468");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitShown(kTheftSwitchEdge, check_)) << "the right PIN did not disarm";
    arm("13579", 2);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(TouchUntil(kFlagsSwitch, {73, 207}, checkOn_)) << "the flags switch\n" << Said();

    // Back to the system menu, and the clock a year back.
    ASSERT_TRUE(OpenScreen(kBackButton, "system.main", SystemButtonEdge(0), categoryButton_)) << Said();
    ASSERT_TRUE(OpenScreen(SystemButton(0), "system.settime", {kYearDown.x - 24, kYearDown.y}, spin_)) << "no clock\n"
                                                                                                       << Said();
    const time_t before = time(nullptr);
    ASSERT_TRUE(Touch(kYearDown));
    ASSERT_TRUE(OpenScreen(kBackButton, "utility.messagebox.yesno", kYesEdge, yes_)) << "no question\n" << Said();
    ASSERT_TRUE(OpenScreen(kYesButton, "system.main", SystemButtonEdge(0), categoryButton_)) << Said();
    ExitOperatorMenus();
    if (HasFatalFailure()) return;

    std::vector<long long> requests;
    std::ifstream log(root_ + MACHINE_CLOCK_LOG);
    for (long long t; log >> t;) requests.push_back(t);
    ASSERT_EQ(1u, requests.size()) << "one clock request";
    EXPECT_LT(requests[0], static_cast<long long>(before) - 300 * 24 * 3600);
    EXPECT_GT(requests[0], static_cast<long long>(before) - 367 * 24 * 3600);
    EXPECT_LT(std::labs(static_cast<long>(time(nullptr) - before)), 600L) << "the host's clock moved";

    NVRAMImage image;
    ASSERT_TRUE(ReadSettings(image));
    EXPECT_EQ(255, image.Options[OptTheftDeterrent]);
    EXPECT_EQ(255, image.Options[OptLangFlags]);
    EXPECT_EQ(0, std::memcmp(image.TheftDetPIN, "13579\0\0\0", 9));
    EXPECT_EQ(2u, image.TheftDetWeek);
    EXPECT_EQ(1, image.TheftDetTime) << "a clock set back makes the deterrent due at once";

    // The front end locks at once.
    const size_t started = report_.Mark();
    Start(KORBA_BIN, {"W"});
    ASSERT_TRUE(WaitScreen("theftlock", started, 90000)) << "no lock screen\n" << Said();
    EXPECT_TRUE(WaitShown({163 + 100, 39 + 60}, lock_)) << "the lock stands but is not drawn\n" << Said();
}

// SET TIME on a machine whose clock log is a planted link: nothing is
// written through the link, the operator is told at the screen, and the
// error log names the file.
TEST_F(SystemScreenRun, AClockSettingRefusedAtALinkIsToldOnTheScreenAndInTheErrorLog)
{
    FirstVisit();
    if (HasFatalFailure()) return;
    const std::string clockLog = root_ + MACHINE_CLOCK_LOG;
    const std::string victim = root_ + "/victim-clock";
    unlink(clockLog.c_str());
    ASSERT_EQ(0, symlink(victim.c_str(), clockLog.c_str()));
    OpenSystemMenu();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(OpenScreen(SystemButton(0), "system.settime", {kYearDown.x - 24, kYearDown.y}, spin_)) << "no clock\n"
                                                                                                       << Said();
    ASSERT_TRUE(Touch(kYearDown));
    ASSERT_TRUE(OpenScreen(kBackButton, "utility.messagebox.yesno", kYesEdge, yes_)) << "no question\n" << Said();
    ASSERT_TRUE(TouchTo(kYesButton, "utility.messagebox.ok")) << "the operator was not told\n" << Said();
    const std::string said = std::string(MACHINE_CLOCK_LOG)
        + ": cannot be written (a link or not a plain file); the machine leaves its clock as it was";
    EXPECT_NE(std::string::npos, testsupport::ReadText(root_ + "/var/orvel/log").find(said))
        << testsupport::ReadText(root_ + "/var/orvel/log");
    EXPECT_NE(std::string::npos, testsupport::ReadText(Output()).find(said));
    struct stat st { };
    EXPECT_NE(0, lstat(victim.c_str(), &st)) << "written through the link";
    program_.reset();
}

// The language bits of the test machine's other languages.
constexpr uint32_t kGerman = 2, kFrench = 8, kSpanish = 0x10;

// The main menu's credits label, which the player's language words.
bool SameLabel(const Screenshot& a, const Screenshot& b)
{
    for (int y = 22; y < 42; ++y)
        for (int x = 520; x < 640; ++x)
            if (a.Pixel565(x, y) != b.Pixel565(x, y)) return false;
    return true;
}

TEST_F(SystemScreenRun, PlayerLanguagesChosenInTheSetupWordTheFrontEnd)
{
    // The front end in the factory's English, its label kept.
    StartFrontEnd(KORBA_BIN);
    if (HasFatalFailure()) return;
    // The label is drawn after the backdrop: it is kept once two screenshots
    // in a row agree on it.
    Screenshot english, previous = shot_;
    ASSERT_TRUE(testsupport::WaitForScreen(
        *x_, english,
        [&](const Screenshot& s) {
            const bool settled = mainMenu_.Shown(s) && SameLabel(s, previous);
            previous = s;
            return settled;
        },
        30000));
    program_.reset();

    // Languages offered to the players, English taken out of their list.
    OpenSystemMenu();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(OpenScreen(SystemButton(6), "system.options", SystemButtonEdge(6), categoryButton_, false)) << Said();
    ASSERT_TRUE(OpenScreen(kPage2Tab, "system.options.page2", kPlayerLanguagesEdge, check_)) << "no second page\n"
                                                                                             << Said();
    ASSERT_TRUE(TouchUntil(kPlayerLanguages, kPlayerLanguagesEdge, checkOn_)) << "the language switch";
    ASSERT_TRUE(OpenScreen(kSetLanguages, "system.selectlanguages", kFirstSlotEdge, language_))
        << "no language selection\n"
        << Said();
    ASSERT_TRUE(TouchUntil(kFirstSlot, kFirstSlotEdge, language_, false)) << "the slot not chosen";
    ASSERT_TRUE(TouchUntil(kClearSlot, kFirstSlotEdge, language_)) << "the slot not cleared";
    ASSERT_TRUE(OpenScreen(kBackButton, "system.options.page2", kPlayerLanguagesEdge, checkOn_))
        << "page 2 did not come back\n"
        << Said();
    ExitOperatorMenus();
    if (HasFatalFailure()) return;
    NVRAMImage image;
    ASSERT_TRUE(ReadSettings(image));
    EXPECT_EQ(255, image.Options[OptPlrSelLanguage]);
    const uint32_t slots[8] = {0, kGerman, kFrench, kSpanish, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(slots, image.PlrSelLanguages, sizeof slots));
    EXPECT_EQ(kGerman, image.DefaultLanguage) << "the default follows the first language left";

    // The front end starts in the players' first language.
    const size_t again = report_.Mark();
    Start(KORBA_BIN, {"W"});
    ASSERT_TRUE(WaitScreen("mainmenu", again, 60000)) << Said();
    ASSERT_TRUE(WaitForBackdrop(mainMenu_)) << "the main menu stands but is not drawn\n" << Said();
    EXPECT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [&](const Screenshot& s) { return mainMenu_.Shown(s) && !SameLabel(s, english); }, 30000))
        << "the main menu still speaks English\n"
        << Said();
    program_.reset();
    ASSERT_TRUE(ReadSettings(image));
    EXPECT_EQ(kGerman, image.CurrentLanguage);
}

TEST(SystemArt, TheVolumeSliderIsAChainOfOneHundredAndOneFrames)
{
    testsupport::TestMachine machine("korba-system-art");
    ASSERT_TRUE(machine.Ok());
    std::ifstream in(machine.Root() + "/usr/local/share/orvel/backroom/cats/system/slider.flc", std::ios::binary);
    unsigned char header[12] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    ASSERT_EQ(static_cast<std::streamsize>(sizeof header), in.gcount());
    EXPECT_EQ(101, header[6] | header[7] << 8) << "frames";
    EXPECT_EQ(456, header[8] | header[9] << 8) << "width";
}

} // namespace
