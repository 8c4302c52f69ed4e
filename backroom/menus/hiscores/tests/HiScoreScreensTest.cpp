// The high-score screens on the sprite tests' world with the installed
// layouts: the game list's pages, a game's table with its quiz categories,
// clearing one entry, a table and every table, and the options, each
// checked in the settings image.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CoreGlobals.h"
#include "HiScoreTables.h"
#include "HiScoresMenu.h"
#include "InstalledLayouts.h"
#include "NVRAMImage.h"
#include "OptionModel.h"
#include "Security.h"
#include "ToolkitWorld.h"
#include "kglob.h"

using namespace toolkit_test;
using hiscore_test::FillTable;
using hiscore_test::IsCleared;
using operator_test::IsShown;

namespace {

constexpr uint8_t ACTIVE = 3;

// Gives the tables tags by their place, so that a change to the wrong one shows up in a
// comparison. Entry 4 of category 2 of game 33, for example, is named "P3302-4".
void FillEveryTable()
{
    for (int g = 0; g < NVRAM_GAME_SLOTS; ++g) FillTable(NVRAMData.HiScores[g], g);
    for (int c = 0; c < NVRAM_QUIZ_CATEGORIES; ++c) {
        FillTable(NVRAMData.CatHiScores3[c], 300 + c);
        FillTable(NVRAMData.CatHiScores33[c], 3300 + c);
    }
}

// Each test gets a fresh world with the category's layouts installed. Output is captured for the
// whole test, so that TearDown can fail it for a layout that did not load even when its own checks
// passed.
class HiScoreScreens : public ToolkitWorld {
protected:
    void SetUp() override
    {
        ToolkitWorld::SetUp();
        ResetSecurityRun();
        std::string why;
        ASSERT_TRUE(operator_test::InstallCategoryLayouts("hiscores", 1, &why)) << why;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // Both paging positions are static and outlive the screens, so without this reset a test
        // could start on the page an earlier one left.
        HSM_ES_Main::ag_index = 0;
        HSM_ES_Main::save_ag_index = 0;
    }
    void TearDown() override
    {
        testing::internal::GetCapturedStdout();
        // The capture has to end here in any case; the text is then searched for the loader's
        // complaints.
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::string::npos, errors.find("cannot be loaded")) << errors;
        // A layout that did not load has had the loader's line.
        EXPECT_EQ(std::string::npos, errors.find("the machine shows the operator page")) << errors;
        ToolkitWorld::TearDown();
    }
    static void Activate(std::initializer_list<int> games)
    {
        for (int g : games) {
            NVRAMData.Games[g].Status = ACTIVE;
            std::snprintf(KGlob.Games[g].Title, sizeof KGlob.Games[g].Title, "Game %d", g);
        }
    }
    // Returns the games of the visible buttons in button order, and checks on the way that
    // visibility agrees with the game number held for each button.
    static std::vector<int> Page(const HSM_ES_Main& list)
    {
        std::vector<int> games;
        for (int i = 0; i < HISCORE_GAME_BUTTONS; ++i) {
            const bool shown = IsShown(list, LAYER_SUBSCREEN, 4200 + i);
            // Number 0 means an empty button but is also a valid game. With game 0 active, the
            // first button holds 0 and is still shown, so that one case is allowed for.
            EXPECT_EQ(shown, list.ButtonGame(i) != 0 || (i == 0 && NVRAMData.Games[0].Status == ACTIVE))
                << "button " << i;
            if (shown) games.push_back(list.ButtonGame(i));
        }
        return games;
    }
    // Hands the click straight to the screen, without a position. TouchEntry taps at the control's
    // centre instead, because the toggle group has to see the touch to change its selection.
    static void Touch(MenuSystem& screen, int layer, int id) { screen.ProcessCommand(layer, id, CMD_CLICK_LEFT); }
    // An entry toggle touched as the operator does, through its group.
    void TouchEntry(HSM_ES_Game& game, int row)
    {
        const auto at = operator_test::Centre(game, LAYER_SUBSCREEN, 4400 + row);
        Tap(at.first, at.second);
    }
};

TEST_F(HiScoreScreens, GameListPagesThroughTheActiveGamesAndComesBackToTheFirst)
{
    // Thirty games need two pages of 23 buttons: 60 to 82 on the first, and 83 to 89 on the second
    // with 16 buttons hidden.
    std::vector<int> thirty;
    for (int g = 60; g < 90; ++g) thirty.push_back(g);
    for (int g : thirty) Activate({g});
    OpenedMenu<HSM_ES_Main> list(&KGlob, nullptr);
    list.Initialize(0);
    const std::vector<int> first(thirty.begin(), thirty.begin() + 23), second(thirty.begin() + 23, thirty.end());
    EXPECT_EQ(first, Page(list));
    Touch(list, LAYER_SUBSCREEN, 4299);
    EXPECT_EQ(second, Page(list)) << "the last page: the rest hidden";
    Touch(list, LAYER_SUBSCREEN, 4299);
    EXPECT_EQ(first, Page(list)) << "after the last page, the first";
    // Goes forward to the second page again, so that the choice below is made there: button 3
    // holds 83 + 3 = 86.
    Touch(list, LAYER_SUBSCREEN, 4299);
    Touch(list, LAYER_SUBSCREEN, 4200 + 3);
    EXPECT_EQ(86, list.GetSelectedGame()) << "button 3 of the second page";
    EXPECT_TRUE(list.IsExiting());

    // Back from the table: the page shown last; a new editor: the first.
    OpenedMenu<HSM_ES_Main> again(&KGlob, nullptr);
    // This is a new screen object, so the page can come only from the static positions. A value
    // other than 0 asks for the page shown last.
    again.Initialize(-1);
    EXPECT_EQ(second, Page(again));
    OpenedMenu<HSM_ES_Main> fresh(&KGlob, nullptr);
    fresh.Initialize(0);
    EXPECT_EQ(first, Page(fresh));
}

TEST_F(HiScoreScreens, GameListEdgesNoGameAndExactlyOnePage)
{
    // No game at all and exactly 23 games both make a single page, so the next-page button must
    // come back to the same games and not show an empty page.
    const struct {
        int count;
        std::vector<int> afterNext;
    } cases[] = {{0, {}}, {23, {}}};
    for (const auto& c : cases) {
        // No game active from the case before; the world runs on.
        testsupport::ResetCoreGlobals({KORBA_KEEP(KGlob)});
        std::vector<int> games;
        for (int g = 0; g < c.count; ++g) {
            Activate({10 + g});
            games.push_back(10 + g);
        }
        OpenedMenu<HSM_ES_Main> list(&KGlob, nullptr);
        list.Initialize(0);
        EXPECT_EQ(games, Page(list)) << c.count;
        Touch(list, LAYER_SUBSCREEN, 4299);
        EXPECT_EQ(games, Page(list)) << c.count << ": the same page again";
        Touch(list, LAYER_SUBSCREEN, 4210);
        if (c.count == 0) {
            // The selection starts at -1 and takes the 0 held by the empty button.
            EXPECT_EQ(0, list.GetSelectedGame()) << "an empty button selects no table";
        }
    }
}

TEST_F(HiScoreScreens, QuizCategoriesStepOverTableFourAndOtherGamesHaveNone)
{
    // Each step is the category after one more touch, starting from 0. Forwards the order is 1, 2,
    // 3, 5, 6 and round to 0, and backwards it is the reverse, with 4 left out both ways. Game 5
    // has no categories and stays at 0 even when the hidden buttons are sent a click.
    const struct {
        int game;
        int button;
        std::vector<int> steps;
        bool shown;
    } cases[] = {{3, 4502, {1, 2, 3, 5, 6, 0}, true}, {3, 4501, {6, 5, 3, 2, 1, 0, 6}, true},
        {33, 4502, {1, 2, 3, 5, 6, 0}, true}, {5, 4502, {0, 0}, false}, {5, 4501, {0}, false}};
    for (const auto& c : cases) {
        OpenedMenu<HSM_ES_Game> game(&KGlob, nullptr);
        game.Initialize(c.game);
        for (int id : {4500, 4501, 4502}) EXPECT_EQ(c.shown, IsShown(game, LAYER_SUBSCREEN, id)) << c.game << " " << id;
        std::vector<int> seen;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            Touch(game, LAYER_SUBSCREEN, c.button);
            seen.push_back(game.GetCategory());
        }
        EXPECT_EQ(c.steps, seen) << c.game << " " << c.button;
    }
}

TEST_F(HiScoreScreens, ClearingATableTouchesOnlyItsOwnTables)
{
    // For a quiz game the clear button empties two tables, the category shown and the game's own;
    // game 101 has just its own. Two touches from category 0 lead to category 2, hence
    // CatHiScores33[2].
    const struct {
        int game;
        int nextCategoryTouches;
        std::vector<HScores*> cleared;
    } cases[] = {{33, 2, {NVRAMData.CatHiScores33[2], NVRAMData.HiScores[33]}},
        {3, 0, {NVRAMData.CatHiScores3[0], NVRAMData.HiScores[3]}}, {101, 0, {NVRAMData.HiScores[101]}}};
    for (const auto& c : cases) {
        FillEveryTable();
        NVRAMImage before;
        // A copy of the whole image makes it possible to notice a change anywhere, not just in the
        // neighbouring tables.
        std::memcpy(&before, &NVRAMData, sizeof before);
        OpenedMenu<HSM_ES_Game> game(&KGlob, nullptr);
        game.Initialize(c.game);
        for (int i = 0; i < c.nextCategoryTouches; ++i) Touch(game, LAYER_SUBSCREEN, 4502);
        Touch(game, LAYER_SUBSCREEN, 4200);
        for (HScores* t : c.cleared) {
            EXPECT_TRUE(IsCleared(t)) << c.game;
            FillTable(t, 0);
            // The table's byte offset in the image finds the same table in the copy. Putting the
            // old entries back undoes the expected change, so the comparison after the loop must
            // find the two images equal.
            const size_t at = reinterpret_cast<uint8_t*>(t) - reinterpret_cast<uint8_t*>(&NVRAMData);
            std::memcpy(t, reinterpret_cast<uint8_t*>(&before) + at, sizeof(HScores) * HISCORE_ENTRIES);
        }
        EXPECT_EQ(0, std::memcmp(&before, &NVRAMData, sizeof before)) << c.game << ": another table changed";
    }
}

TEST_F(HiScoreScreens, ClearingTheSelectedEntryMovesTheRestUp)
{
    FillEveryTable();
    OpenedMenu<HSM_ES_Game> game(&KGlob, nullptr);
    game.Initialize(12);
    // Kept to compare against, since the screen edits the image directly.
    HScores before[HISCORE_ENTRIES];
    std::memcpy(before, NVRAMData.HiScores[12], sizeof before);

    Touch(game, LAYER_SUBSCREEN, 4201);
    EXPECT_EQ(0, std::memcmp(before, NVRAMData.HiScores[12], sizeof before)) << "no entry selected: nothing";

    TouchEntry(game, 0);
    Touch(game, LAYER_SUBSCREEN, 4201);
    // Old entry 1, with score 4999, must now be entry 0, and so on for nine entries. The tenth
    // place is freed and holds a cleared entry.
    EXPECT_EQ(0, std::memcmp(&before[1], NVRAMData.HiScores[12], sizeof(HScores) * 9)) << "entries 1..9 moved up";
    const HScores& last = NVRAMData.HiScores[12][9];
    EXPECT_STREQ("QUORVATIX", last.Name);
    EXPECT_EQ(0u, last.Score);
    EXPECT_EQ(0, last.Date);

    // The selection was released: a second clear changes nothing.
    HScores after[HISCORE_ENTRIES];
    std::memcpy(after, NVRAMData.HiScores[12], sizeof after);
    Touch(game, LAYER_SUBSCREEN, 4201);
    EXPECT_EQ(0, std::memcmp(after, NVRAMData.HiScores[12], sizeof after));

    // Nothing stands below row 9, so no entry moves and rows 0 to 8 must keep their bytes.
    TouchEntry(game, 9);
    Touch(game, LAYER_SUBSCREEN, 4201);
    EXPECT_EQ(0, std::memcmp(after, NVRAMData.HiScores[12], sizeof(HScores) * 9)) << "the last entry alone";
}

TEST_F(HiScoreScreens, ClearAllClearsEveryScreenTableAndNoOther)
{
    FillEveryTable();
    OpenedMenu<HSM_ES_Main> list(&KGlob, nullptr);
    list.Initialize(0);
    Touch(list, LAYER_SUBSCREEN, 4300);
    // The limit is included: the screens know games 0 to 101.
    for (int g = 0; g <= HISCORE_LAST_GAME; ++g) EXPECT_TRUE(IsCleared(NVRAMData.HiScores[g])) << g;
    for (int c = 0; c < NVRAM_QUIZ_CATEGORIES; ++c) {
        EXPECT_TRUE(IsCleared(NVRAMData.CatHiScores3[c])) << c;
        EXPECT_TRUE(IsCleared(NVRAMData.CatHiScores33[c])) << c;
    }
    HScores kept[HISCORE_ENTRIES];
    // Built with the same tag FillEveryTable used for game 102, so an untouched table matches byte
    // for byte.
    FillTable(kept, 102);
    EXPECT_EQ(0, std::memcmp(kept, NVRAMData.HiScores[102], sizeof kept)) << "game 102 is not a screen table";
    EXPECT_EQ(0, ClearGameHighScores(nullptr));
}

TEST_F(HiScoreScreens, OptionsStoreAutoClearWeeksAndNoNames)
{
    NVRAMData.CurrentLanguage = 1;
    // Bits 10 to 12 start clear: 0x1234 without 0x1C00 is 0x0234. That value is kept in otherBits
    // and must survive each choice of a week.
    NVRAMData.EroticTimes = 0x1234 & ~(7 << 10);
    NVRAMData.AutoClearHiScoresWeek = 2;
    const uint16_t otherBits = NVRAMData.EroticTimes & ~(7 << 10);
    OpenedMenu<HSM_Options> options(&KGlob, nullptr);
    ASSERT_FALSE(options.IsExiting());
    EXPECT_FALSE(IsShown(options, LAYER_SCREEN, 3205)) << "weeks hidden while automatic clearing is off";

    // Taps on the screen at the control's centre, so a hidden or misplaced control would not react
    // as expected.
    auto tap = [&](int id) {
        const auto at = operator_test::Centre(options, LAYER_SCREEN, id);
        Tap(at.first, at.second);
    };
    tap(3202);
    EXPECT_TRUE(IsOptionOn(OptAutoClearHiScores));
    for (int id = 3205; id <= 3208; ++id) EXPECT_TRUE(IsShown(options, LAYER_SCREEN, id)) << id;
    _LayoutGroupList* weeks = options.GetGroup(LAYER_SCREEN, 3209);
    ASSERT_NE(nullptr, weeks);
    EXPECT_EQ(3206, dynamic_cast<ToggleGroup*>(weeks->group)->GetSelection()) << "the stored two weeks";

    // The stored week is the id less 3204, so these taps store 4, 1 and 3. Week 2 was selected
    // before, so each tap changes the selection, and the last leaves the 3 checked at the end.
    for (int id : {3208, 3205, 3207}) {
        tap(id);
        EXPECT_EQ(id - 3204, NVRAMData.AutoClearHiScoresWeek) << id;
        EXPECT_EQ(otherBits, NVRAMData.EroticTimes & ~(7 << 10)) << "the other bits of the field";
    }
    tap(3252);
    EXPECT_TRUE(IsOptionOn(OptNoNamesInHiScores));
    tap(3202);
    EXPECT_FALSE(IsOptionOn(OptAutoClearHiScores));
    EXPECT_FALSE(IsShown(options, LAYER_SCREEN, 3207));
    EXPECT_EQ(3, NVRAMData.AutoClearHiScoresWeek) << "the weeks stay for the next time";
}

TEST_F(HiScoreScreens, LockedMenusCloseBeforeShowingAnything)
{
    // Both locks are set because the category and the options page each test their own; the
    // options are opened directly below, without passing through the category.
    NVRAMData.SecurityLocks = SECURE_HISCORES | SECURE_OPTIONS;
    std::memcpy(NVRAMData.SecurityPIN, "1234", 4);
    // No PIN dialog layout in this machine: the check refuses at once.
    OpenedMenu<HiScoresMenu> menu(&KGlob, nullptr);
    EXPECT_TRUE(menu.IsExiting());
    EXPECT_EQ(MENU_MAIN, menu.GetNextMenu());
    // No items on the layer shows that Open returned before loading the layout.
    EXPECT_EQ(0, menu.CountItems(LAYER_CATEGORY));
    OpenedMenu<HSM_Options> options(&KGlob, nullptr);
    EXPECT_TRUE(options.IsExiting());
    EXPECT_EQ(0, options.CountItems(LAYER_SCREEN));
    // The missing PIN dialog was reported; that is not this test's concern.
    testing::internal::GetCapturedStderr();
    // Capturing starts again because TearDown ends a capture and would otherwise read the message
    // just dropped.
    testing::internal::CaptureStderr();
}

} // namespace
