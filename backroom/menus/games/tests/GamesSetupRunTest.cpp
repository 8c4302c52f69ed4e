// The games category on a real screen: the stand-alone operator setup under
// Xvfb, driven with the pointer. The category editor removes a game and
// changes a price, "no" to "Save Changes?" puts everything back, "yes"
// keeps an emptied category and a price; the option pages are walked with a
// help text on each and a switch set on each. The settings file afterwards
// differs from the one before exactly by those changes, and the front end
// started on it leaves the emptied category out of its main menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FrontEndScreens.h"
#include "OperatorRun.h"
#include "NVRAMImage.h"
#include "PicturePixels.h"
#include "ScreenTest.h"
#include "TestFiles.h"
#include "WaitFor.h"

using testsupport::Screenshot;

namespace {

// Places on the screen, from the layouts. A button is found by its
// picture's colour near its left edge, clear of the caption.
using Place = testsupport::OperatorRun::Place;
const Place kGamesButton = {376, 189}; // the main menu's second category
const Place kGameMenuButton = {160, 175}, kOptionsButton = {400, 175}, kGamesMainEdge = {70, 175};
// The chooser's seven categories, packed and centred on (250, 250).
const Place kPuzzles = {245, 197}, kPuzzlesEdge = {183, 197};
// The category editor.
Place Slot(int i)
{
    return {95, 124 + 29 * i + 13};
}
const Place kSlotEdge = {16, 137};
Place PriceUp(int i)
{
    return {271, 124 + 29 * i + 13};
}
const Place kRemove = {399, 394}, kClearAll = {466, 394}, kDone = {600, 394};
// The root frame and the dialogs.
// The root frame's exit and the questions' yes are OperatorRun's.
const Place kBack = {470, 448};
const Place kNo = {400, 285};
const Place kOk = {320, 365}, kOkEdge = {320, 380};
// The option pages: next page, a row's help button and its check box.
const Place kNextPage = {500, 108};
Place Help(int row)
{
    return {28, 140 + 45 * row + 18};
}
Place Box(int row)
{
    return {74, 140 + 45 * row + 18};
}
// The top of a help button's disc, above its question mark.
Place HelpEdge(int row)
{
    return {28, 140 + 45 * row + 6};
}
const Place kTimer = {307, 158}, kTimerEdge = {268, 158};
const Place kStartHourBox = {362, 158};

class GamesSetupRun : public testsupport::OperatorRun {
protected:
    GamesSetupRun() : OperatorRun("korba-games-setup") { }

    void SetUp() override
    {
        OperatorRun::SetUp();
        if (HasFatalFailure()) return;
        // Read before any run: a program's first load turns a picture into
        // its own cached form and the original goes.
        gmButton_ = ArtPixel("cats/games/gmbutton.pcx", 8, 22);
        slot_ = ArtPixel("cats/games/slot.pcx", 6, 13);
        slotDown_ = ArtPixel("cats/games/slot_dn.pcx", 6, 13);
        help_ = ArtPixel("cats/games/help.pcx", 18, 6);
        choice_ = ArtPixel("cats/games/choice.pcx", 6, 18);
        spinBox_ = ArtPixel("cats/games/spinbox.pcx", 6, 13);
        ASSERT_NE(0, gmButton_);
    }

    void OpenSetup()
    {
        ASSERT_TRUE(StartedOn(BACKROOM_STANDALONE, "opmenu", kGamesButton, categoryButton_)) << Said();
        ASSERT_TRUE(OpenScreen(kGamesButton, "games", kGamesMainEdge, categoryButton_)) << "no games menu\n" << Said();
    }
    void ExitSetup()
    {
        ExitOperatorMenus();
        if (HasFatalFailure()) return;
        EXPECT_EQ(std::string::npos, Said().find("cannot be loaded")) << Said();
        // A layout that did not load has had the loader's line.
        EXPECT_EQ(std::string::npos, Said().find("the machine shows the operator page")) << Said();
    }
    // A first visit stores the settings as the machine starts them: the image
    // every later change is compared with.
    void SettleSettings()
    {
        OpenSetup();
        ExitSetup();
    }
    // Leaves the game menu with BACK; the question is answered at `answer`.
    void LeaveGameMenu(Place answer)
    {
        ASSERT_TRUE(OpenScreen(kDone, "games.gamemenu.main", kPuzzlesEdge, gmButton_)) << "the editor did not close\n"
                                                                                       << Said();
        ASSERT_TRUE(OpenScreen(kBack, "utility.messagebox.yesno", kYesEdge, yes_)) << "no Save Changes? question\n"
                                                                                   << Said();
        ASSERT_TRUE(OpenScreen(answer, "games.main", kGamesMainEdge, categoryButton_)) << Said();
    }
    void OpenPuzzles()
    {
        ASSERT_TRUE(OpenScreen(kGameMenuButton, "games.gamemenu", kPuzzlesEdge, gmButton_)) << "no category chooser\n"
                                                                                            << Said();
        ASSERT_TRUE(OpenScreen(kPuzzles, "games.gamemenu.category", kSlotEdge, slot_)) << "no category editor\n"
                                                                                       << Said();
    }
    void ShowHelp(Place help)
    {
        ASSERT_TRUE(OpenScreen(help, "utility.dialogbox.ok", kOkEdge, yes_)) << "no help text\n" << Said();
        ASSERT_TRUE(TouchUntil(kOk, kOkEdge, yes_, false));
    }

    uint16_t gmButton_ = 0, slot_ = 0, slotDown_ = 0, help_ = 0, choice_ = 0, spinBox_ = 0;
};

// Each game's status as the menus derive it: enabled games standing in a
// shown category are placed (3), other enabled ones 2, the menu's own 0.
void DeriveStatuses(NVRAMImage& image)
{
    for (int g = 0; g < 102; ++g) {
        if (!image.Games[g].Status) continue;
        image.Games[g].Status = 2;
        for (int c = 0; c < NVRAM_CATEGORIES; ++c)
            for (int s = 0; s < NVRAM_CATEGORY_SLOTS; ++s)
                if (c != 9 && c != 10 && image.Categories[c][s] == g) image.Games[g].Status = 3;
    }
    image.Games[101].Status = 0;
}

TEST_F(GamesSetupRun, NoPutsTheCategoryBackYesKeepsItAndThePlayerMenuFollows)
{
    SettleSettings();
    NVRAMImage before;
    ASSERT_TRUE(ReadSettings(before));
    const uint8_t first = before.Categories[0][0], second = before.Categories[0][1];
    ASSERT_LT(first, 102) << "the factory puzzles hold games";
    ASSERT_LT(second, 102);

    // Main menu pictures are read before the front end loads them.
    testsupport::PicturePoints cardFirst;
    const std::string menuArt = root_ + "/usr/local/share/orvel/menugraphics/main/";
    cardFirst.Add(menuArt + "cats/card.pcx", 50, 20, 139 + 50, 118 + 20);

    OpenSetup();
    OpenPuzzles();
    ASSERT_TRUE(TouchUntil(Slot(0), kSlotEdge, slotDown_)) << "the slot was not chosen";
    ASSERT_TRUE(TouchUntil(kRemove, kSlotEdge, slot_)) << "the removal did not clear the choice";
    ASSERT_TRUE(Touch(PriceUp(1)));
    LeaveGameMenu(kNo);

    OpenPuzzles();
    ASSERT_TRUE(Touch(PriceUp(1)));
    ASSERT_TRUE(Touch(kClearAll));
    LeaveGameMenu(kYesButton);
    ExitSetup();

    NVRAMImage after;
    ASSERT_TRUE(ReadSettings(after));
    NVRAMImage expected = before;
    std::memset(expected.Categories[0], 255, NVRAM_CATEGORY_SLOTS);
    const int price = before.Games[second].Price & 15;
    expected.Games[second].Price
        = static_cast<uint8_t>((before.Games[second].Price & 0xF0) | (price >= 15 ? 1 : price + 1));
    DeriveStatuses(expected);
    EXPECT_EQ(0, std::memcmp(&expected, &after, sizeof after)) << "the image holds more than the kept changes";
    EXPECT_EQ(0, std::memcmp(expected.Categories, after.Categories, sizeof after.Categories));
    EXPECT_EQ(0, std::memcmp(expected.Games, after.Games, sizeof after.Games));
    EXPECT_EQ(expected.Games[second].Price, after.Games[second].Price);

    // The front end leaves the emptied category out: cards take its place.
    const size_t started = report_.Mark();
    Start(KORBA_BIN, {"W"});
    ASSERT_TRUE(testsupport::LoadCalibrationBackdrop(calibration_, root_));
    // The machine was never calibrated, so the first-start calibration comes.
    ASSERT_TRUE(WaitScreen("calibration.target1", started, 60000)) << Said();
    ASSERT_TRUE(WaitForBackdrop(calibration_)) << "the calibration stands but is not drawn\n" << Said();
    ASSERT_TRUE(testsupport::AnswerCalibration(*x_, report_, started)) << Said();
    ASSERT_TRUE(WaitScreen("mainmenu", report_.IndexOf(" taken by calibration.exit", started) + 1)) << Said();
    EXPECT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [&](const Screenshot& s) { return cardFirst.Shown(s); }, 60000))
        << "the main menu still starts with the emptied category\n"
        << cardFirst.Differences(shot_) << Said();
}

TEST_F(GamesSetupRun, EveryOptionPageShowsItsHelpAndStoresItsSwitches)
{
    SettleSettings();
    NVRAMImage before;
    ASSERT_TRUE(ReadSettings(before));
    before.Options[OptEroticGames] = 0;
    ASSERT_TRUE(WriteSettings(before));

    OpenSetup();
    ASSERT_TRUE(OpenScreen(kOptionsButton, "games.options", HelpEdge(0), help_)) << "no option page\n" << Said();
    // Page 1: adult games on, then their timer with the factory window.
    ShowHelp(Help(0));
    ASSERT_TRUE(TouchUntil(Box(0), kTimerEdge, choice_)) << "the timer did not appear";
    ASSERT_TRUE(TouchUntil(kTimer, kStartHourBox, spinBox_)) << "the hours did not appear";
    // Pages 2 to 4: a help text and one switch each (bonus replay, licensed
    // content, face-up cards), the page shown again after its dialog.
    const struct {
        int helpRow, boxRow;
    } pages[] = {{0, 2}, {0, 0}, {4, 4}};
    int page = 1;
    for (const auto& p : pages) {
        ASSERT_TRUE(OpenScreen(kNextPage, "games.options.page" + std::to_string(++page), HelpEdge(p.helpRow), help_))
            << "the page did not turn\n"
            << Said();
        ShowHelp(Help(p.helpRow));
        ASSERT_TRUE(Touch(Box(p.boxRow)));
    }
    ASSERT_TRUE(OpenScreen(kBack, "games.main", kGamesMainEdge, categoryButton_))
        << "back did not lead to the games menu\n"
        << Said();
    ExitSetup();

    NVRAMImage after;
    ASSERT_TRUE(ReadSettings(after));
    NVRAMImage expected = before;
    expected.Options[OptEroticGames] = 2;
    expected.EroticStartHour = 22;
    expected.EroticEndHour = 6;
    for (int option : {OptBonusReplay, OptLicensedContent, OptFaceUpCardsG6})
        expected.Options[option] = before.Options[option] ? 0 : 255;
    EXPECT_EQ(0, std::memcmp(expected.Options, after.Options, sizeof after.Options));
    EXPECT_EQ(expected.EroticTimes, after.EroticTimes);
    EXPECT_EQ(0, std::memcmp(&expected, &after, sizeof after)) << "the image holds more than the switches";
}

} // namespace
