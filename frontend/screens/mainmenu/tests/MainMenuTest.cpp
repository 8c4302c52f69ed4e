// The main menu's category grid, side bars and sparkle, on a world without a
// display. The category and side-bar pictures are written into the test's
// machine root, so the grid is laid out with real picture sizes.
#include <gtest/gtest.h>

#include <allegro.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Bitmap.h"
#include "CData.h"
#include "Categories.h"
#include "GameMenuScreen.h"
#include "MachineRoot.h"
#include "MainMenuScreen.h"
#include "JukeboxButtons.h"
#include "MainMenuButtons.h"
#include "MainMenuParts.h"
#include "MenuClass.h"
#include "MenuDefs.h"
#include "MenuWorld.h"
#include "NVRAMImage.h"
#include "MenuRoot.h"
#include "Sprite.h"
#include "ScreenRegistry.h"
#include "SpriteText.h"
#include "TextDesc.h"
#include "TextSystem.h"
#include "World.h"
#include "hostkit.h"
#include "kglob.h"
#include "melvex.h"

namespace {

// These sizes also fix the expected grid positions: buttons stand CAT_W + 13 = 153 apart in a row,
// and a button that wraps inside its row group moves down CAT_H + 10 = 100. Changing them moves
// the expected places with the pictures.
constexpr int CAT_W = 140, CAT_H = 90;

// Every picture the grid and side bars load, in one colour.
void WritePicture(const std::string& name, int w, int h)
{
    menu_test::WriteMenuPicture(name, w, h, 200, 60, 60);
}

// Supplies the files that the screen reads from the machine root. Tests share what is written
// here, so a test that adds a file of its own, such as the jukebox control file, has to take it
// away again.
class Env : public menu_test::MenuRootEnvironment {
public:
    Env() : MenuRootEnvironment("korba-mainmenu", {"/var/config"}) { }
    void Prepare() override
    {
        // A button's width comes from its picture, and the places in a row from that width, so all
        // ten pictures get the same size. A missing or differently sized one would shift the
        // buttons after it.
        for (const char* c : {"action", "card", "quizword", "strategy", "h2h", "zoltquil", "dunro2k3", "erotic",
                 "velasports", "tandemix"})
            WritePicture(std::string("main/cats/") + c, CAT_W, CAT_H);
        WritePicture("main/sides", 119, 307);
        WritePicture("main/filler01", 80, 80);
    }
};

// Registering from a namespace-scope initialiser puts the environment in place before main starts
// the tests. GoogleTest takes ownership of the object, so nothing here may delete it.
const ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

// Any picture will do for a game's logo; only its presence counts.
Bitmap* Logo()
{
    // One bitmap is made on the first call and kept for the whole run. The entries of GameLogos
    // all point at it, so no entry may be deleted through that table; setting it to null is how a
    // logo is taken away.
    static Bitmap* logo = new Bitmap(8, 8, 0, nullptr, 16);
    return logo;
}

// Starts from a machine where nothing is held back except adult content: games are enabled and
// have logos, and the categories have games. A test then removes or changes just what it examines
// and calls the refresh itself, as changing these globals does not rebuild the screen.
class MainMenuTest : public MenuWorld {
protected:
    void SetUp() override
    {
        MenuWorld::SetUp();
        WorldSetTouchSample(NoTouch);
        // Now and PrevTime start equal, so the first frame sees no time gone by. The fixed value
        // makes timed moves fall due at the same points on each run.
        world->Now = world->PrevTime = 10000;
        KGlob.NextFrameDue = world->Now;

        NVRAMData.CurrentLanguage = LANG_ENGLISH;
        KGlob.GameCount = MAX_GAMES;
        KGlob.EditionCheck = nullptr; // the Zolt presentation: everything is placed at once
        move_delay = 0;
        SexCanBeOn = 0;
        // Slot i holds category i, so the grid appears in category number order until a test calls
        // Order.
        for (int i = 0; i < MENU_CATEGORIES; ++i) KGlob.CategoryOrder[i] = static_cast<uint8_t>(i);
        for (Bitmap*& l : GameLogos) l = Logo();
        // Status 3 is the value with which a game is listed; the filter cases below show that 2
        // and 0 are not enough.
        for (int g = 0; g < MAX_GAMES; ++g) NVRAMData.Games[g].Status = 3;
        gameMenu = GameMenuScreen::GetInstance();
        // One game is enough for a category to keep its button; a count of 0 removes it from the
        // grid.
        for (int c = 0; c < 12; ++c) gameMenu->GameCount[c] = 1;
        screen = MainMenuScreen::GetInstance();
    }

    // The screen goes first, while the jukebox interface and the world it was built on still
    // exist. After that the globals are set back to null, because they outlive the fixture and
    // would otherwise carry pointers into the next test.
    void TearDown() override
    {
        MainMenuScreen::DeleteInstance();
        // Most tests start no jukebox; the pointer is then null and the delete does nothing.
        delete s_MelvexIface;
        s_MelvexIface = nullptr;
        MenuWorld::TearDown();
        for (Bitmap*& l : GameLogos) l = nullptr;
        MelvexLogo = ReleaseLogo = button01 = button01lit = nullptr;
        // A control file left behind could give the next test a jukebox it did not ask for. When
        // no file was written the call just fails, and its result is ignored.
        std::remove(MachinePath("/var/config/melvex.ctl").c_str());
    }

    // Categories of the buttons of one grid row, in layout order, with their
    // places relative to the row.
    struct Placed {
        // Positions are cut to whole pixels in Row, so expected places can be written as plain
        // integers and compared exactly.
        int cat;
        int x, y;
        bool operator==(const Placed& o) const { return cat == o.cat && x == o.x && y == o.y; }
    };
    // Walks the members in list order, which is the order in which they were laid out. The dynamic
    // cast drops members that are not category buttons. A null group or one without a member list
    // gives an empty result, so an unused row can be checked without a null test first.
    static std::vector<Placed> Row(ButtonGroup* g)
    {
        std::vector<Placed> out;
        if (!g || !g->Members) return out;
        List walk(g->Members);
        for (; walk.Current; walk.Advance(1)) {
            auto* b = dynamic_cast<MainMenuButton*>(static_cast<Group*>(walk.Current));
            if (b) out.push_back({b->GetCat(), static_cast<int>(b->X), static_cast<int>(b->Y)});
        }
        return out;
    }
    // Unused slots are filled with 255, which the grid skips: Order({5, 6, 7}) leaves 5, 6, 7,
    // 255, 255 and so on. The list may hold at most MENU_CATEGORIES entries, as the length is not
    // checked, and values must fit in a byte.
    void Order(std::vector<int> cats)
    {
        for (int i = 0; i < MENU_CATEGORIES; ++i) KGlob.CategoryOrder[i] = 255;
        for (size_t i = 0; i < cats.size(); ++i) KGlob.CategoryOrder[i] = static_cast<uint8_t>(cats[i]);
    }
    // Sets the count for categories 0 to 11, so a category not named loses the game it got in
    // SetUp. Call it before RefreshCategories, which is where the counts take effect on the grid.
    void OnlyCategoriesWithGames(std::set<int> cats)
    {
        for (int c = 0; c < 12; ++c) gameMenu->GameCount[c] = cats.count(c) ? 1 : 0;
    }
    // Looks at the disabled flag alone, not at the position. A sprite parked at SPRITE_HIDDEN_X
    // can still count as shown, so tests of things hidden by moving compare X instead. A null
    // sprite is not shown.
    static bool Shown(Sprite* s) { return s && !(s->Flags & SF_DISABLED); }
    // The control file has to be complete and closed before StartMelovendra runs, since it
    // describes the jukebox to be started. A failed ASSERT leaves this helper only; the calling
    // test carries on.
    void StartJukebox(const char* control)
    {
        FILE* f = std::fopen(MachinePath("/var/config/melvex.ctl").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(control, f);
        std::fclose(f);
        s_MelvexIface = StartMelovendra();
        ASSERT_NE(s_MelvexIface, nullptr);
    }
    // Every place the sparkle visits over many passes of Idle.
    std::set<std::pair<int, int>> SparklePlaces(int passes)
    {
        // The fixed seed makes the random choice of places repeatable, so the set found after a
        // given number of passes is the same on each run.
        std::set<std::pair<int, int>> seen;
        Randomize(1234);
        for (int i = 0; i < passes; ++i) {
            // Makes a sparkle due on this pass, whatever time the previous one set for the next.
            screen->NextSparkle = 0;
            screen->Sparkle->SetCord(SPRITE_HIDDEN_X, 0, 200, 0);
            // Idle leaves a sparkle alone while it has timed events pending. Without this
            // clearing, the first sparkle would block the later passes and at most one place would
            // be found.
            if (screen->Sparkle->TimedEvents) screen->Sparkle->TimedEvents->Clear(LIST_DELETE_ENGINE);
            screen->Idle();
            // If the sprite is still at the hidden position, Idle placed nothing on this pass;
            // that is no place and is not recorded.
            if (screen->Sparkle->X != SPRITE_HIDDEN_X)
                seen.insert({static_cast<int>(screen->Sparkle->X), static_cast<int>(screen->Sparkle->Y)});
        }
        return seen;
    }

    // Keeps the pointer far outside the 640 by 480 screen with no button down, so no test depends
    // on a real mouse. It is static because it is handed over as a plain function.
    static void NoTouch()
    {
        KGlob.Mouse.LastX = KGlob.Mouse.LastY = -1000;
        KGlob.Mouse.LastButtons = 0;
    }
    // World frames covering the next `ms` milliseconds: timed moves and
    // hides fall due, retired sprites are deleted.
    void Frames(uint32_t ms)
    {
        // The end is fixed before the loop, and the last frame may run past it. With frames of 33
        // ms, Frames(300) takes ten of them and ends 330 ms later. The loop relies on NextFrame
        // moving Now forward.
        const uint32_t end = world->Now + ms;
        while (world->Now < end) {
            KGlob.NextFrameDue = world->Now + 33;
            world->NextFrame(0);
        }
    }

    GameMenuScreen* gameMenu = nullptr;
    MainMenuScreen* screen = nullptr;
};

// --- The games of the price and high-score lists ---------------------------

struct ListCase {
    const char* what;
    int game;
    // The cases give 2 as enabled but in no shown category and 0 as not enabled, so a game needs 3
    // to be listed.
    uint8_t status;
    uint8_t sexCanBeOn;
    // Among these cases the option decides for game 9 alone: game 60 is listed with the option at
    // 0 as soon as adult content is on.
    uint8_t allowNudity;
    bool logo;
    bool listed;
};

// GoogleTest finds this overload by the argument's type and prints the case's own words; otherwise
// it would dump the struct's bytes.
void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.what;
}

class GameListFilter : public MainMenuTest, public ::testing::WithParamInterface<ListCase> { };

// Asks the same question in two ways: through the list that RefreshCategories builds and through
// GameListedNow for the single game. Both must give the same answer, or a game could be in the
// list while the direct check refuses it.
TEST_P(GameListFilter, DecidesWhichGamesAreListed)
{
    const ListCase& c = GetParam();
    NVRAMData.Games[c.game].Status = c.status;
    SexCanBeOn = c.sexCanBeOn;
    NVRAMData.Options[OptAllowNudity] = c.allowNudity;
    // Logos are given to all games in SetUp, so this case takes one away. It must happen before
    // the refresh, which reads the table.
    if (!c.logo) GameLogos[c.game] = nullptr;

    screen->RefreshCategories(true);

    // Only the first GameCount entries are searched, as the rest of the array is padding with 255.
    const bool listed = std::find(screen->GameList, screen->GameList + screen->GameCount, c.game)
        != screen->GameList + screen->GameCount;
    EXPECT_EQ(listed, c.listed) << c.what;
    EXPECT_EQ(MainMenuScreen::GameListedNow(static_cast<unsigned char>(c.game)), c.listed) << c.what;
}

// Games 72 and 81 stand directly beside adult games (73, and 80 and 82), so they catch a check
// that takes in a whole range of numbers. Game 9 is the strictest case: it needs adult content and
// the nudity option together.
INSTANTIATE_TEST_SUITE_P(Cases, GameListFilter,
    ::testing::Values(ListCase{"an enabled, shown game", 4, 3, 0, 0, true, true},
        ListCase{"enabled but in no shown category", 4, 2, 0, 0, true, false},
        ListCase{"not enabled", 4, 0, 0, 0, true, false}, ListCase{"without a logo", 4, 3, 0, 0, false, false},
        ListCase{"game 9 without adult content", 9, 3, 0, 1, true, false},
        ListCase{"game 9 with adult content but no nudity option", 9, 3, 1, 0, true, false},
        ListCase{"game 9 with adult content and the nudity option", 9, 3, 1, 1, true, true},
        ListCase{"game 60 without adult content", 60, 3, 0, 1, true, false},
        ListCase{"game 60 with adult content", 60, 3, 1, 0, true, true},
        ListCase{"game 73 without adult content", 73, 3, 0, 0, true, false},
        ListCase{"game 80 without adult content", 80, 3, 0, 0, true, false},
        ListCase{"game 80 with adult content", 80, 3, 1, 0, true, true},
        ListCase{"game 81 is no adult game", 81, 3, 0, 0, true, true},
        ListCase{"game 82 without adult content", 82, 3, 0, 0, true, false},
        ListCase{"game 72 is no adult game", 72, 3, 0, 0, true, true}));

TEST_F(MainMenuTest, GameListIsInGameNumberOrderAndPaddedWithEmptyMarks)
{
    // The condition names the games out of order on purpose of the check: the list must come out
    // as 7, 40, 99 whatever the order of the tests here.
    for (int g = 0; g < MAX_GAMES; ++g) NVRAMData.Games[g].Status = (g == 40 || g == 7 || g == 99) ? 3 : 0;
    screen->RefreshCategories(true);
    ASSERT_EQ(screen->GameCount, 3);
    EXPECT_EQ(screen->GameList[0], 7);
    EXPECT_EQ(screen->GameList[1], 40);
    EXPECT_EQ(screen->GameList[2], 99);
    // The first entry after the three games already holds the empty mark, and so does the far end,
    // so a reader may stop at 255 as well as at GameCount.
    EXPECT_EQ(screen->GameList[3], 255);
    EXPECT_EQ(screen->GameList[254], 255);
}

// --- The category grid -----------------------------------------------------

TEST_F(MainMenuTest, EroticCategoryOnlyWhileAdultContentIsAllowed)
{
    Order({5, 6, 7});
    screen->RefreshCategories(true);
    // Category 6 is skipped while SexCanBeOn is 0, and 7 moves up into the second column at 140 +
    // 13 = 153.
    EXPECT_EQ(Row(screen->CategoryRows[0]), (std::vector<Placed>{{5, 0, 0}, {7, CAT_W + 13, 0}}));

    // With the switch on, 6 takes 153 and 7 moves on to 306. The setting is read at each refresh,
    // so the same screen object changes its grid.
    SexCanBeOn = 1;
    screen->RefreshCategories(true);
    EXPECT_EQ(
        Row(screen->CategoryRows[0]), (std::vector<Placed>{{5, 0, 0}, {6, CAT_W + 13, 0}, {7, 2 * (CAT_W + 13), 0}}));
}

// Categories 2, 6 and 8 have no games. The other six close up into two full rows of three, 0, 1, 3
// and 4, 5, 7, and the third row stays empty.
TEST_F(MainMenuTest, CategoryWithoutGameButtonsLeavesNoGap)
{
    OnlyCategoriesWithGames({0, 1, 3, 4, 5, 7});
    screen->RefreshCategories(true);
    EXPECT_EQ(screen->CategoryCount, 6);
    EXPECT_EQ(
        Row(screen->CategoryRows[0]), (std::vector<Placed>{{0, 0, 0}, {1, CAT_W + 13, 0}, {3, 2 * (CAT_W + 13), 0}}));
    EXPECT_EQ(
        Row(screen->CategoryRows[1]), (std::vector<Placed>{{4, 0, 0}, {5, CAT_W + 13, 0}, {7, 2 * (CAT_W + 13), 0}}));
    EXPECT_TRUE(Row(screen->CategoryRows[2]).empty());
    // Category 8 is the linked-play button. Without games it is not built at all, so code using
    // the pointer has to expect null.
    EXPECT_EQ(screen->LinkCategoryBtn, nullptr);
}

// Rows close after three counted buttons, and category 8 is not counted. From 8, 0, 1, 2, 3, 4, 5,
// 7 the first row gets 8, 0, 1, 2, the second 3, 4, 5 and the third 7: eight buttons, but a
// CategoryCount of 7.
TEST_F(MainMenuTest, LinkedPlayButtonIsNotCountedForTheRowBreak)
{
    Order({8, 0, 1, 2, 3, 4, 5, 7});
    screen->RefreshCategories(true);

    ASSERT_NE(screen->LinkCategoryBtn, nullptr);
    EXPECT_FALSE(Shown(screen->LinkCategoryBtn)) << "the linked-play check shows it later";
    EXPECT_EQ(screen->LinkCategoryBtn->GetCat(), 8);
    EXPECT_EQ(screen->CategoryCount, 7);
    // The first row holds the linked-play button and three more; the fourth
    // wraps inside the row group as its layout rule says.
    const std::vector<Placed> first = Row(screen->CategoryRows[0]);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0].cat, 8);
    EXPECT_EQ(first[3].cat, 2);
    // Three columns of 153 are full, so the fourth button starts again at x 0, one picture height
    // plus 10 lower, at y 100.
    EXPECT_EQ(first[3].x, 0);
    EXPECT_EQ(first[3].y, CAT_H + 10);
    EXPECT_EQ(Row(screen->CategoryRows[1]).size(), 3u);
    EXPECT_EQ(Row(screen->CategoryRows[2]).size(), 1u);
}

// Here category 8 comes third, just where a row would close if it were counted. The row stays open
// for 2, and the rest falls as 3, 4, 5 and 6, 7. Counting 8 would give nine buttons and shift
// those after it.
TEST_F(MainMenuTest, LinkedPlayButtonAtARowEndDoesNotCloseTheRow)
{
    // Category 6 takes part only with adult content on; with it there are eight counted buttons,
    // enough to reach the third row.
    SexCanBeOn = 1;
    Order({0, 1, 8, 2, 3, 4, 5, 6, 7});
    screen->RefreshCategories(true);
    const std::vector<Placed> first = Row(screen->CategoryRows[0]);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[2].cat, 8);
    EXPECT_EQ(first[3].cat, 2);
    EXPECT_EQ(Row(screen->CategoryRows[1]).size(), 3u);
    EXPECT_EQ(Row(screen->CategoryRows[2]).size(), 2u) << "nothing is pushed past the third row";
    EXPECT_EQ(screen->CategoryCount, 8);
}

// Category 11 has a game in this setup and is still left out, so having games is not enough to
// enter the grid. Category 1 follows directly in the second column, so skipped entries leave no
// hole either.
TEST_F(MainMenuTest, CategoryOrderEntriesOutsideTheGridAreSkipped)
{
    Order({0, 11, 200, 1});
    screen->RefreshCategories(true);
    EXPECT_EQ(Row(screen->CategoryRows[0]), (std::vector<Placed>{{0, 0, 0}, {1, CAT_W + 13, 0}}));
}

// The argument decides only where the rows stand, not whether they are built: after a hidden
// refresh all three exist, parked at the hidden position.
TEST_F(MainMenuTest, HiddenRefreshLeavesTheRowsOffScreen)
{
    screen->RefreshCategories(false);
    for (ButtonGroup* row : screen->CategoryRows) {
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->X, SPRITE_HIDDEN_X);
    }
    screen->RefreshCategories(true);
    // The rows are 100 and then 102 apart, so their tops are listed here and cannot be worked out
    // from one step.
    const float ys[3] = {118, 218, 320};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(screen->CategoryRows[i]->X, 139);
        EXPECT_EQ(screen->CategoryRows[i]->Y, ys[i]);
    }
}

// A replaced row is disabled and marked for deletion, but stays in memory until a frame removes
// it. That is why the old pointer may still be read here; running Frames before these checks would
// leave it dangling.
TEST_F(MainMenuTest, RefreshRetiresTheOldRows)
{
    screen->RefreshCategories(true);
    ButtonGroup* old = screen->CategoryRows[0];
    screen->RefreshCategories(true);
    EXPECT_NE(screen->CategoryRows[0], old);
    EXPECT_TRUE(old->Flags & SF_DELETE);
    EXPECT_TRUE(old->Flags & SF_DISABLED);
}

// --- Side bars -------------------------------------------------------------

struct BarCase {
    const char* what;
    const char* jukebox; // control file, null = no jukebox
    // The bars normally stand at 80 and 452. They move to 0 and 532 only when the jukebox asks for
    // the bars in its control file.
    int leftX, rightX;
    bool jukeboxButtonsShown;
};

void PrintTo(const BarCase& c, std::ostream* os)
{
    *os << c.what;
}

class SideBars : public MainMenuTest, public ::testing::WithParamInterface<BarCase> { };

// The jukebox is started before the graphics are loaded and the bars built, since both the bars'
// places and the buttons' visibility depend on it. The buttons are built in all four cases, even
// without a jukebox, and then merely stay disabled.
TEST_P(SideBars, FollowTheMachinesFeatures)
{
    const BarCase& c = GetParam();
    if (c.jukebox) StartJukebox(c.jukebox);
    // Messages written to stderr while loading are caught and dropped. Each capture must be ended
    // before another begins, so no early return may come between the two calls.
    testing::internal::CaptureStderr();
    screen->LoadGraphics();
    screen->RefreshSideBars();
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(SKYL, 0);
    ASSERT_NE(screen->LeftBar, nullptr);
    ASSERT_NE(screen->RightBar, nullptr);
    EXPECT_EQ(screen->LeftBar->X, c.leftX) << c.what;
    EXPECT_EQ(screen->RightBar->X, c.rightX) << c.what;
    EXPECT_TRUE(Shown(screen->LeftBar));
    EXPECT_TRUE(Shown(screen->RightBar));
    // Only the background: no tournament, no content-pack games.
    EXPECT_EQ(screen->LeftBar->Members->Count(), 1);
    EXPECT_EQ(screen->RightBar->Members->Count(), 1);
    ASSERT_NE(screen->JukeboxLeftBtn, nullptr);
    ASSERT_NE(screen->JukeboxRightBtn, nullptr) << "no tournaments and no content: the right jukebox is built";
    EXPECT_EQ(Shown(screen->JukeboxLeftBtn), c.jukeboxButtonsShown) << c.what;
    EXPECT_EQ(Shown(screen->JukeboxRightBtn), c.jukeboxButtonsShown) << c.what;
    EXPECT_EQ(screen->JukeboxLeftBtn->X, 13);
    // The right one mirrors the left: its 104-px picture wholly on the
    // screen, 13 px from its edge.
    EXPECT_EQ(screen->JukeboxRightBtn->X, 640 - 13 - 104);
}

// Visibility and bar position are separate settings: the third case shows the buttons with the
// bars unmoved, and only the fourth does both. A hidden jukebox gives the same screen as none.
INSTANTIATE_TEST_SUITE_P(Cases, SideBars,
    ::testing::Values(BarCase{"no jukebox", nullptr, 80, 452, false},
        BarCase{"a hidden jukebox", "visible 0\nsidebars 0\n", 80, 452, false},
        BarCase{"a visible jukebox", "visible 1\nsidebars 0\n", 80, 452, true},
        BarCase{"a jukebox that wants the bars", "visible 1\nsidebars 1\n", 0, 532, true}));

// The right jukebox button is made anew with each side-bar refresh, together with its two
// companions. A pointer to it taken before a refresh therefore refers to a retired sprite
// afterwards.
TEST_F(MainMenuTest, SideBarRefreshReplacesTheRightJukeboxAndRetiresTheOldBars)
{
    testing::internal::CaptureStderr();
    screen->LoadGraphics();
    screen->RefreshSideBars();
    ButtonGroup* oldLeft = screen->LeftBar;
    MelovendraStdButton* oldJukebox = screen->JukeboxRightBtn;
    screen->RefreshSideBars();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(oldLeft->Flags & SF_DELETE);
    EXPECT_TRUE(oldJukebox->Flags & SF_DELETE);
    EXPECT_NE(screen->JukeboxRightBtn, oldJukebox);
    ASSERT_NE(screen->JukeboxRightNewBtn, nullptr);
    ASSERT_NE(screen->JukeboxRightTopBtn, nullptr);
}

// --- Leaving the menu ------------------------------------------------------

TEST_F(MainMenuTest, ClearScreenHidesEverythingAndClosesThePopUps)
{
    // A visible jukebox is needed so that its buttons are really shown first; otherwise finding
    // them hidden at the end would prove nothing.
    StartJukebox("visible 1\nsidebars 0\n");
    testing::internal::CaptureStderr();
    screen->LoadGraphics();
    screen->RefreshCategories(true);
    screen->RefreshSideBars();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(Shown(screen->JukeboxLeftBtn));
    screen->OptionsDialog->SetCord(0, 0, 3000, 0); // a pop-up left open
    screen->MakerInfoDialog->SetCord(0, 0, 20000, 0);
    // Enabled by hand for the same reason: the later check must see a change from shown to hidden.
    screen->AlphaBar->Enable(0);

    screen->ClearScreen();
    // Part of the clearing is done by timed moves and hides, so the checks come after frames long
    // enough for these to fall due.
    Frames(300);

    // The screen is cleared in two ways. These sprites are moved to the hidden position, so their
    // X is checked; the second group below is disabled, and keeps a normal position, so its flag
    // is checked.
    for (Sprite* s :
        {static_cast<Sprite*>(screen->TopBar), static_cast<Sprite*>(screen->BottomBar), screen->MainArea,
            screen->Sparkle, static_cast<Sprite*>(screen->OptionsDialog), static_cast<Sprite*>(screen->MakerInfoDialog),
            static_cast<Sprite*>(screen->PriceDialog), static_cast<Sprite*>(screen->HighScoreDialog)})
        EXPECT_EQ(s->X, SPRITE_HIDDEN_X);
    for (ButtonGroup* row : screen->CategoryRows) EXPECT_EQ(row->X, SPRITE_HIDDEN_X);
    for (Sprite* s : {screen->AlphaBar, screen->TopTicker, screen->BottomTicker, screen->VolumeBar,
             static_cast<Sprite*>(screen->LeftBar), static_cast<Sprite*>(screen->RightBar),
             static_cast<Sprite*>(screen->JukeboxLeftBtn), static_cast<Sprite*>(screen->JukeboxRightBtn)})
        EXPECT_FALSE(Shown(s));
    EXPECT_FALSE(Shown(screen->VolumeTicks[49]));
    // The jukebox buttons tuck in behind the bars.
    EXPECT_EQ(screen->JukeboxLeftBtn->X, 93);
    // The left button ends at 93 + 104 = 197, within the left bar's 80 to 199, and the right one
    // at 462 + 104 = 566, within 452 to 571. Neither shows beside its 119-px bar.
    EXPECT_EQ(screen->JukeboxRightBtn->X, 462);
    EXPECT_EQ(screen->LeftBar->X, 80);
    EXPECT_EQ(screen->RightBar->X, 452);
}

TEST_F(MainMenuTest, OptionLabelsAreRenderedFromTheirPhrases)
{
    testing::internal::CaptureStderr();
    screen->LoadGraphics();
    testing::internal::GetCapturedStderr();
    // LoadGraphics alone must have set the captions; ChangeLanguage is not called until later in
    // the test. The expected strings include the bold tags, as the label keeps its markup text.
    struct {
        Sprite* label;
        const char* text;
    } cases[] = {{screen->HighScoreLabel, "<b>HI-SCORES</b>"}, {screen->PriceLabel, "<b>PRICE</b>"},
        {screen->AdvertLabel, "<b>ADVERTISEMENT</b>"}, {screen->QuickopLabel, "<b>QUICKOP</b>"},
        {screen->CreditsLabel, "<b>CREDITS ACKNOWLEDGEMENTS</b>"}};
    for (const auto& c : cases) {
        ASSERT_NE(c.label, nullptr);
        ASSERT_NE(c.label->Text, nullptr) << c.text;
        EXPECT_STREQ(c.label->Text->Text, c.text);
        // The label area is 146 by 57 whichever caption it holds, so a longer phrase does not
        // widen the button.
        EXPECT_EQ(c.label->W, 146);
        EXPECT_EQ(c.label->H, 57);
    }
    // A second language change replaces the captions instead of stacking them.
    String* before = screen->PriceLabel->Text;
    // The language has not changed, and the captions are still made again. Code holding on to a
    // label's Text has to fetch it again after this call.
    screen->ChangeLanguage();
    EXPECT_NE(screen->PriceLabel->Text, before);
    EXPECT_STREQ(screen->PriceLabel->Text->Text, "<b>PRICE</b>");
}

// --- Sparkle ---------------------------------------------------------------

TEST_F(MainMenuTest, SparkleNeverBeyondTheCategoryButtons)
{
    OnlyCategoriesWithGames({0, 1});
    screen->RefreshCategories(true);
    // These tests never call LoadGraphics, so the sprite that Idle moves is supplied by hand,
    // without a picture.
    screen->Sparkle = new Sprite(nullptr, SF_ONSCREEN);
    ASSERT_EQ(screen->CategoryCount, 2);
    // The places for two categories are 117 and 241, which is 124 apart and not the 153 of the
    // buttons here. They therefore stand as numbers and do not follow CAT_W.
    EXPECT_EQ(SparklePlaces(200), (std::set<std::pair<int, int>>{{117, 82}, {241, 82}}));
}

// The buttons are 0, 8, 1, but CategoryCount is 2 because 8 is not counted. That leaves the first
// two places for the sparkle, and the second is the hidden button, so one place remains until the
// button is enabled.
TEST_F(MainMenuTest, SparkleNeverOnTheHiddenLinkedPlayButton)
{
    Order({0, 8, 1});
    screen->RefreshCategories(true);
    screen->Sparkle = new Sprite(nullptr, SF_ONSCREEN);
    ASSERT_EQ(screen->CategoryCount, 2);
    EXPECT_EQ(SparklePlaces(200), (std::set<std::pair<int, int>>{{117, 82}}));

    screen->LinkCategoryBtn->Enable(0); // the linked-play check shows it
    EXPECT_EQ(SparklePlaces(200), (std::set<std::pair<int, int>>{{117, 82}, {241, 82}}));
}

TEST_F(MainMenuTest, SparkleFindsTheHiddenLinkedPlayButtonWhereAGapWasClosed)
{
    // Category 2 has no games, so the linked-play button takes its place in
    // the grid although the category order names 2 there.
    Order({0, 2, 8, 1});
    // With 2 dropped, the grid holds 0, 8, 1. The second place is the hidden button and the second
    // row is empty; both are refused, and the first place is allowed. Looking up the place in
    // CategoryOrder would find 2 there and miss the hidden button.
    OnlyCategoriesWithGames({0, 1, 8});
    screen->RefreshCategories(true);
    screen->Sparkle = new Sprite(nullptr, SF_ONSCREEN);
    EXPECT_FALSE(screen->SparkleAllowed(1, 0));
    EXPECT_TRUE(screen->SparkleAllowed(0, 0));
    EXPECT_FALSE(screen->SparkleAllowed(0, 1));
}

TEST_F(MainMenuTest, SparkleWaitsForTheRunningAnimation)
{
    OnlyCategoriesWithGames({0, 1});
    screen->RefreshCategories(true);
    screen->Sparkle = new Sprite(nullptr, SF_ONSCREEN);
    screen->Sparkle->SetCord(SPRITE_HIDDEN_X, 0, 200, 0);
    screen->Sparkle->FadeIn(0, 100000, -1, -1); // something still pending
    screen->NextSparkle = 0;
    Randomize(1);
    for (int i = 0; i < 50; ++i) {
        // Reset before each pass so that the time is never the reason for waiting; the pending
        // fade is the only thing that can hold the sparkle back.
        screen->NextSparkle = 0;
        screen->Idle();
    }
    EXPECT_EQ(screen->Sparkle->X, SPRITE_HIDDEN_X);
}

// --- Entering the menu -----------------------------------------------------

TEST(MainMenuEntry, WipeDependsOnTheScreenLeft)
{
    // EntryWipe works from the previous screen's type alone, so this test needs no world. Coming
    // from the main menu itself gives -1, different from the 0 given for type 0.
    struct {
        unsigned char previous;
        int wipe;
    } cases[] = {{SCREENTYPE_MAIN_MENU, -1}, {SCREENTYPE_GAME_MENU, 9}, {SCREENTYPE_MODULE, 63}, {0, 0},
        {SCREENTYPE_NET_MENU, 45}, {30, 14}};
    // The cast prints the type as a number; an unsigned char would be printed as a character.
    for (const auto& c : cases) EXPECT_EQ(MainMenuScreen::EntryWipe(c.previous), c.wipe) << int(c.previous);
}

// --- Price text ------------------------------------------------------------

TEST_F(MainMenuTest, PriceTextOfAGameButton)
{
    // With a credit worth 0.25, price 2 becomes 0.50 and price 4 becomes 1.00. The format only
    // tells on which side the currency sign stands: its %d is replaced by an amount with two
    // decimals. A format without that pattern falls back to the dollar form.
    struct {
        uint8_t price;
        uint8_t inCredits;
        const char* format;
        const char* text;
    } cases[] = {
        {2, 1, "&#36;%d", "2CR"}, {2, 0, "&#36;%d", "&#36;0.50"}, {0, 0, "&#36;%d", "&#36;0.00"},
        {4, 0, "%d&#8364;", "1.00&#8364;"},
        {2, 0, "%s%s%s", "&#36;0.50"}, // the settings image is not trusted as a format
    };
    NVRAMData.ValueOfCredit = 0.25f;
    for (const auto& c : cases) {
        KGlob.Games[5].Price = c.price;
        NVRAMData.Options[OptPriceInCredits] = c.inCredits;
        // The field is wiped first so that nothing of a longer format from the case before stays
        // behind the new one.
        std::memset(NVRAMData.CurrencyFormat, 0, sizeof NVRAMData.CurrencyFormat);
        std::strcpy(NVRAMData.CurrencyFormat, c.format);
        NVRAMData.Games[5].Status = 3;
        char out[MainMenuScreen::PRICE_TEXT_SIZE];
        EXPECT_STREQ(MainMenuScreen::GetGamePriceString(out, 5, 2), c.text);
        EXPECT_EQ(NVRAMData.Games[5].Status, 3) << "showing a price changes no setting";
    }
    // The buffer starts with text in it to show that an unknown game writes an empty string and
    // does not just leave the buffer alone. Game 50 lies outside a table of 10.
    char out[MainMenuScreen::PRICE_TEXT_SIZE] = "stale";
    KGlob.GameCount = 10;
    EXPECT_STREQ(MainMenuScreen::GetGamePriceString(out, 50, 0), "") << "a game the table does not hold";
}

// Of four games, game 2 has price 0 and loses its status, which marks the settings for saving. On
// the second call its status is already 0, nothing changes, and the dirty flag stays down, so
// repeated calls cause no needless save.
TEST_F(MainMenuTest, GamesPricedAtNothingAreSwitchedOffWhenPricesAreApplied)
{
    KGlob.GameCount = 4;
    for (int g = 0; g < 4; ++g) KGlob.Games[g].Price = 1;
    KGlob.Games[2].Price = 0;
    KGlob.NVRAMDirty = 0;
    MainMenuScreen::DisableUnpricedGames();
    EXPECT_EQ(NVRAMData.Games[2].Status, 0);
    EXPECT_EQ(NVRAMData.Games[1].Status, 3);
    EXPECT_EQ(KGlob.NVRAMDirty, 1);
    KGlob.NVRAMDirty = 0;
    MainMenuScreen::DisableUnpricedGames();
    EXPECT_EQ(KGlob.NVRAMDirty, 0) << "nothing new to save";
}

TEST_F(MainMenuTest, PhrasesAreShownAsWrittenNotReadAsMarkup)
{
    // A phrase table from outside may hold anything; only the text styles
    // pass as markup.
    textSystem = new TextSystem(Coord(640, 480), Coord(16, 12));
    struct {
        const char* phrase;
        // Special characters become entities and <b> passes unchanged, while the <img> tag is
        // escaped as a whole and shows up as text. A single & grows to five characters, so an
        // output buffer must be larger than the phrase.
        const char* shown;
    } cases[] = {{"COINS <5 & >2", "COINS &lt;5 &amp; &gt;2"}, {"<b>BOLD</b>", "<b>BOLD</b>"},
        {"<img src=x>", "&lt;img src=x&gt;"}};
    for (const auto& c : cases) {
        char out[128];
        MainMenuParts::TranslatedUtf8(c.phrase, out, sizeof out);
        EXPECT_STREQ(out, c.shown) << c.phrase;
    }
    delete textSystem;
    textSystem = nullptr;
}

// --- Options, price and high-score pop-ups ----------------------------------

class PopUpTest : public MainMenuTest {
protected:
    // LoadGraphics builds the dialogs and their rows, which the tests then open. The list
    // positions are static and MenuClass is a single shared object, so both would carry state over
    // from an earlier test if they were not reset here.
    void SetUp() override
    {
        MainMenuTest::SetUp();
        testing::internal::CaptureStderr();
        screen->LoadGraphics();
        testing::internal::GetCapturedStderr();
        screen->ClearCurrPriceGame();
        screen->ClearCurrHighGame();
        MenuClass::GetInstance()->CurrentScreen = screen;
        MenuClass::GetInstance()->ClearFlag(MF_QUICK_MENU);
    }
    // Writes the list directly and bypasses the filter, so game i stands at index i and page
    // contents can be read off as numbers. A later RefreshCategories would overwrite it.
    void ListGames(int count)
    {
        screen->GameCount = static_cast<uint8_t>(count);
        for (int i = 0; i < count; ++i) screen->GameList[i] = static_cast<uint8_t>(i);
    }
    // Reads a page back as game numbers in row order. Hidden rows are left out, because a row not
    // used by this page may still hold a game number. The array size is a template parameter so
    // that price and high-score rows can share the helper.
    template <size_t N> std::vector<int> Page(GotoGameMenuButton* (&rows)[N])
    {
        std::vector<int> games;
        for (GotoGameMenuButton* r : rows)
            if (Shown(r)) games.push_back(r->Game);
        return games;
    }
    static int MemberCount(Sprite* s) { return s->Members ? s->Members->Count() : 0; }
    // A dialog counts as open only when it stands at x 0. One whose opening is still delayed is
    // not open yet, so tests run Frames before expecting it.
    static bool Open(Sprite* s) { return s && s->X == 0; }
};

// With 13 games the first page shows 0 to 9 and the next starts at 10: 10, 11, 12, then on from 0
// to 6. Going back from 10 returns to 0. No row stays empty as long as there are at least ten
// games.
TEST_F(PopUpTest, PricePagesFillUpToTenRowsWrappingThroughTheList)
{
    ListGames(13);
    screen->PricePopUp(true);
    EXPECT_EQ(Page(screen->PriceRows), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_FALSE(Open(screen->PriceDialog)) << "opens once the touch is over";
    Frames(300);
    EXPECT_TRUE(Open(screen->PriceDialog));
    EXPECT_EQ(MemberCount(screen->PriceRows[0]), 2) << "logo and price";

    screen->PricePopUp(true);
    EXPECT_EQ(Page(screen->PriceRows), (std::vector<int>{10, 11, 12, 0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(MemberCount(screen->PriceRows[0]), 2) << "the old page's texts are gone";
    screen->PricePopUp(false);
    EXPECT_EQ(Page(screen->PriceRows), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // Fewer games than rows: each once, from where the list stood.
    ListGames(4);
    // Four games from position 2 give 2, 3, 0, 1. The wrap stops after one round, so no game
    // appears twice although six rows are free.
    MainMenuScreen::CurrPriceGame = 2;
    screen->PricePopUp(true);
    EXPECT_EQ(Page(screen->PriceRows), (std::vector<int>{2, 3, 0, 1}));
}

// The coin lines as the price list shows them: the pixels of each line's
// picture.
std::vector<std::vector<uint32_t>> CoinLinePixels(MainMenuScreen* screen)
{
    // A line without a picture adds an empty entry and is not skipped, so line numbers stay
    // aligned and a line that disappears shows up as a difference.
    std::vector<std::vector<uint32_t>> lines;
    for (Sprite* line : screen->CoinPriceTexts) {
        const Bitmap* b = line ? line->Bmp : nullptr;
        std::vector<uint32_t> px;
        if (b && b->CData && b->Width > 0 && b->Height > 0) {
            // The buffer starts at zero, so pixels that the drawing leaves untouched compare equal
            // from one call to the next.
            px.assign(static_cast<size_t>(b->Width) * b->Height, 0);
            DrawCompBitmap32(px.data(), b->CData, 0, 0, b->Width, b->Height);
        }
        lines.push_back(px);
    }
    return lines;
}

// A screen drawn before leaves the shared description as it set it: another
// font, spacing, wrapping, vertical place. The coin lines, made again as
// the operator menus return, come out the same after each of them.
TEST_F(PopUpTest, CoinLinesKeepTheirSizeWhateverWasDrawnBefore)
{
    textSystem = new TextSystem(Coord(640, 480), Coord(16, 12));
    std::memset(NVRAMData.ChannelCurrencyType[0], 0, sizeof NVRAMData.ChannelCurrencyType[0]);
    // The three bytes copied carry no terminator; the memset before supplies it.
    std::memcpy(NVRAMData.ChannelCurrencyType[0], "$%d", 3);
    NVRAMData.ChannelCurrencyValue[0] = 14; // $5
    NVRAMData.ChannelCoins[0] = 1;
    NVRAMData.ChannelCredits[0] = 20;
    // Starts from a known description, so the first rendering is the reference for those made
    // after the style was changed.
    textDesc = TextDesc("menu", 12);
    screen->CreatePricingStrings();
    const auto fresh = CoinLinePixels(screen);
    size_t ink = 0;
    // Counts pixels with a non-zero top byte, the alpha. Without this check, lines that were not
    // drawn at all would compare equal and the test would pass.
    for (uint32_t p : fresh[0]) ink += (p >> 24) != 0;
    ASSERT_GT(ink, 50u) << "the line \"$5 = 20 CR\" drawn";
    const struct {
        const char* before; // the screen whose style is left behind
        const char* font;
        int spacing;
        TextDesc::WRAP wrap;
        TextDesc::VERTICAL_ALIGNMENT valign;
    } cases[] = {
        {"the tournament's ranking lines", "Luxi Mono", 0, TextDesc::WRAP_NONE, TextDesc::VALIGN_TOP},
        {"the tournament's windows", "default", 0, TextDesc::WRAP_WORD, TextDesc::VALIGN_CENTRE},
        {"the tournament rules", "default", 7, TextDesc::WRAP_NONE, TextDesc::VALIGN_TOP},
        {"the network games menu", "menu", 2, TextDesc::WRAP_WORD, TextDesc::VALIGN_CENTRE},
    };
    for (const auto& c : cases) {
        textDesc.SetFontName(c.font);
        textDesc.SetSpacing(c.spacing);
        textDesc.SetWordWrap(c.wrap);
        textDesc.SetVerticalAlignment(c.valign);
        // The size is changed in all four cases as well, so CreatePricingStrings has to set it
        // again along with the font, spacing, wrapping and vertical place.
        textDesc.SetPointSize(64);
        screen->CreatePricingStrings();
        EXPECT_TRUE(CoinLinePixels(screen) == fresh) << "the coin lines changed after " << c.before;
    }
    delete textSystem;
    textSystem = nullptr;
}

TEST_F(PopUpTest, PriceRowLogosStayInsideTheirRows)
{
    // Logos as wide as the installed ones and wider than a row; the small
    // one keeps its size.
    // Kept for the run, as the rows' pictures outlive the test.
    static Bitmap* wide = new Bitmap(140, 100, 0, nullptr, 16);
    static Bitmap* small = new Bitmap(60, 40, 0, nullptr, 16);
    // The row picture as installed (the test world has none).
    static Bitmap* rowPicture = new Bitmap(104, 96, 0, nullptr, 16);
    // The screen's own row picture is kept and put back at the end, so that the screen does not go
    // on using this test's bitmap.
    Bitmap* const keptRow = screen->PriceRowBmp;
    screen->PriceRowBmp = rowPicture;
    // A line of five rows, the last beside the page arrows (from x 575).
    constexpr int kArrowX = 575, kGap = 3;
    ListGames(5);
    GameLogos[0] = wide;
    GameLogos[1] = small;
    GameLogos[2] = wide;
    GameLogos[3] = wide;
    GameLogos[4] = wide;
    screen->PricePopUp(true);
    const int rowW = screen->PriceRowBmp->Width, rowH = screen->PriceRowBmp->Height;
    for (int r = 0; r < 5; ++r) {
        Sprite* row = screen->PriceRows[r];
        ASSERT_TRUE(Shown(row));
        // The logo is the row's first member, the price its second.
        List walk(row->Members);
        ASSERT_NE(walk.Current, nullptr);
        auto* logo = static_cast<Sprite*>(static_cast<Group*>(walk.Current));
        ASSERT_EQ(logo->Bmp, GameLogos[r]);
        // Scales are 16.16 fixed point, with 0x10000 as full size: a width of 140 at scale 0xC000
        // gives 105. The product is formed in 64 bits so that large pictures cannot overflow
        // before the shift.
        const int w = static_cast<int>((static_cast<int64_t>(logo->Bmp->Width) * logo->ScaleX) >> 16);
        const int h = static_cast<int>((static_cast<int64_t>(logo->Bmp->Height) * logo->ScaleY) >> 16);
        // The next row starts 10 to the right and 6 below.
        EXPECT_LE(logo->X + w, rowW + 10) << "row " << r << " covers the next row";
        // The next row's logo stands as far left of that row.
        EXPECT_LE(logo->X + w + kGap, rowW + 10 + logo->X) << "row " << r << "'s logo touches the next one";
        // Where the row stands once laid out with the installed picture
        // (this world's rows were laid out without one): from x 25.
        const int rowX = 25 + r * (rowW + 10);
        // The last row is the tight one. It starts at 25 + 4 * 114 = 481, so the logo with its gap
        // must end within 575 - 481 = 94 px of the row's left edge.
        EXPECT_LE(rowX + logo->X + w + kGap, kArrowX) << "row " << r << "'s logo runs over the arrows";
        EXPECT_LE(logo->Y + h, rowH + 6) << "row " << r << " covers the row below";
        // Fitting only ever makes a logo smaller: the 60 by 40 one already fits and must keep full
        // scale.
        if (GameLogos[r] == small) {
            EXPECT_EQ(logo->ScaleX, 0x10000);
        }
    }
    screen->PriceRowBmp = keptRow;
    for (Bitmap*& l : GameLogos) l = Logo();
}

// A position past the end goes back to 0 and is not reduced by the list length. The high-score
// list shows the difference: 11 modulo 3 would start at game 2, but the page starts at 0.
TEST_F(PopUpTest, ListPositionsBeyondAShrunkListStartAgainAtTheTop)
{
    ListGames(13);
    MainMenuScreen::CurrPriceGame = 12;
    MainMenuScreen::CurrHighGame = 11;
    ListGames(3);
    screen->PricePopUp(true);
    EXPECT_EQ(Page(screen->PriceRows), (std::vector<int>{0, 1, 2}));
    screen->HighScorePopUp(true);
    EXPECT_EQ(Page(screen->HighScoreRows), (std::vector<int>{0, 1, 2}));
}

// The frames give a delayed opening its chance, so the dialogs are closed because nothing was
// opened and not because the check came too early.
TEST_F(PopUpTest, EmptyListsOpenNothing)
{
    ListGames(0);
    screen->PricePopUp(true);
    screen->HighScorePopUp(true);
    Frames(300);
    EXPECT_FALSE(Open(screen->PriceDialog));
    EXPECT_FALSE(Open(screen->HighScoreDialog));
}

// The second page starts at 8 and wraps after 9, so game 1, on row 1 before, is now on row 3. Its
// row drops from three members to two once names are forbidden, though the stored name is still
// there.
TEST_F(PopUpTest, HighScorePagesShowEightGamesAndNamesOnlyWhenAllowed)
{
    ListGames(10);
    std::strcpy(NVRAMData.HiScores[1][0].Name, "ANNA");
    NVRAMData.HiScores[1][0].Score = 12345;
    screen->HighScorePopUp(true);
    EXPECT_EQ(Page(screen->HighScoreRows), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(MemberCount(screen->HighScoreRows[1]), 3) << "logo, name and score";

    NVRAMData.Options[OptNoNamesInHiScores] = 1;
    screen->HighScorePopUp(true);
    EXPECT_EQ(Page(screen->HighScoreRows), (std::vector<int>{8, 9, 0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(MemberCount(screen->HighScoreRows[3]), 2) << "logo and score";
    screen->HighScorePopUp(false);
    EXPECT_EQ(Page(screen->HighScoreRows), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(PopUpTest, QuickopChoiceOnlyWhenTheOperatorAllowsIt)
{
    for (uint8_t allowed : {0, 1}) {
        NVRAMData.Options[OptEnableQuickops] = allowed;
        // OptionsPopUp closes a dialog that is already open, so the second round has to start with
        // everything closed.
        screen->ClearDialogs();
        screen->OptionsPopUp();
        EXPECT_TRUE(Open(screen->OptionsDialog));
        EXPECT_EQ(Shown(screen->QuickopMenuBtn), allowed == 1);
        // Without the quickop choice the advert button takes another place, 328, 245 in place of
        // 148, 315.
        EXPECT_EQ(screen->AdvertBtn->X, allowed ? 148 : 328);
        EXPECT_EQ(screen->AdvertBtn->Y, allowed ? 315 : 245);
    }
}

// One press undoes one level: the first closes the price list and leaves the options open, the
// next closes the options. Only ClearDialogs resets the list position; closing the list by the
// button keeps it at 10.
TEST_F(PopUpTest, OptionsButtonClosesAnOpenListFirstKeepingItsPage)
{
    ListGames(13);
    screen->OptionsPopUp();
    screen->PricePopUp(true);
    Frames(300);
    ASSERT_TRUE(Open(screen->PriceDialog));
    screen->OptionsPopUp();
    EXPECT_FALSE(Open(screen->PriceDialog));
    EXPECT_TRUE(Open(screen->OptionsDialog));
    EXPECT_EQ(MainMenuScreen::CurrPriceGame, 10) << "the next opening goes on with the next page";
    screen->OptionsPopUp();
    EXPECT_FALSE(Open(screen->OptionsDialog));

    // Closing everything starts the lists again at the top.
    screen->ClearDialogs();
    EXPECT_EQ(MainMenuScreen::CurrPriceGame, 0);
}

// --- Quick-menu code --------------------------------------------------------

class QuickopTest : public PopUpTest {
protected:
    void SetUp() override
    {
        PopUpTest::SetUp();
        NVRAMData.QuickopPIN = 2651;
        NVRAMData.Credits = 3;
    }
    void Type(const char* digits)
    {
        // Feeds one digit at a time, as the keypad does. CheckQuickop collects them and decides
        // when enough have come.
        for (const char* d = digits; *d; ++d) screen->CheckQuickop(*d - '0');
    }
    void WrongCode()
    {
        // Opens the entry afresh, because a failed code closes it. 1111 has the four digits of the
        // default code, so the last digit triggers the comparison.
        screen->QuickopPopUp();
        ASSERT_NE(screen->QuickopTitle, nullptr) << "the entry did not open";
        Type("1111");
    }
    bool QuickMenuAsked() { return MenuClass::GetInstance()->TestFlag(MF_QUICK_MENU); }
};

// The title exists only while an entry is running, so the tests use it to tell an open entry from
// a closed one, even before the dialog has moved into place. Three correct digits decide nothing;
// the fourth asks for the menu and ends the entry.
TEST_F(QuickopTest, TheRightCodeAsksForTheQuickMenu)
{
    screen->QuickopPopUp();
    Frames(300);
    EXPECT_TRUE(Open(screen->QuickopDialog));
    ASSERT_NE(screen->QuickopTitle, nullptr);
    EXPECT_EQ(MemberCount(screen->QuickopTitle), 0) << "credits there: no coin prompt";
    Type("265");
    EXPECT_TRUE(Open(screen->QuickopDialog));
    EXPECT_FALSE(QuickMenuAsked());
    Type("1");
    EXPECT_TRUE(QuickMenuAsked());
    EXPECT_FALSE(Open(screen->QuickopDialog));
    EXPECT_EQ(screen->QuickopTitle, nullptr);
    EXPECT_EQ(screen->QuickopFailures, 0);
}

// The one member is the coin prompt; with credits, the title has none.
TEST_F(QuickopTest, WithoutCreditsTheTitleAsksForCoins)
{
    NVRAMData.Credits = 0;
    screen->QuickopPopUp();
    ASSERT_NE(screen->QuickopTitle, nullptr);
    EXPECT_EQ(MemberCount(screen->QuickopTitle), 1);
}

// Leaving early throws the typed digits away, so the next entry starts empty, and a player who
// changes his mind comes no nearer to the lock.
TEST_F(QuickopTest, ClosingHalfWayCountsNoFailure)
{
    screen->QuickopPopUp();
    Type("265");
    screen->ClearDialogs();
    EXPECT_EQ(screen->QuickopEntry, 0);
    EXPECT_EQ(screen->QuickopFailures, 0);
    EXPECT_EQ(screen->QuickopTitle, nullptr);
}

TEST_F(QuickopTest, ThreeWrongCodesLockTheEntry)
{
    for (int i = 1; i <= 3; ++i) {
        WrongCode();
        EXPECT_EQ(screen->QuickopFailures, i);
        EXPECT_FALSE(Open(screen->QuickopDialog));
    }
    const uint32_t lockedUntil = screen->QuickopLockUntil;
    screen->QuickopPopUp();
    EXPECT_EQ(screen->QuickopTitle, nullptr) << "locked: the entry does not open";
    // The difference is taken first and then read as signed, so the comparison holds even when the
    // timer wraps: from 0xFFFFFFF0 to 0x10 is +32, although the second value is smaller.
    EXPECT_GE(static_cast<int32_t>(screen->QuickopLockUntil - lockedUntil), 0) << "a try restarts the minute";

    // Once the minute is over and the idle handling has run, one more
    // wrong code locks again.
    screen->QuickopLockUntil = SystemTimer() - 1;
    // The failures go down to 2 and not to 0, which is why a single wrong code is enough to lock
    // again.
    screen->EndQuickopLockout();
    EXPECT_EQ(screen->QuickopFailures, 2);
    WrongCode();
    EXPECT_EQ(screen->QuickopFailures, 3);
    screen->QuickopPopUp();
    EXPECT_EQ(screen->QuickopTitle, nullptr);

    // The right code, once allowed, clears the failures.
    screen->QuickopLockUntil = SystemTimer() - 1;
    // EndQuickopLockout is not called this time: an expired lock alone lets the entry open, even
    // with the failures still at 3.
    screen->QuickopPopUp();
    Type("2651");
    EXPECT_TRUE(QuickMenuAsked());
    EXPECT_EQ(screen->QuickopFailures, 0);
}

TEST_F(QuickopTest, CodesThatCannotBeTypedFailAtTheirLength)
{
    NVRAMData.QuickopPIN = 7890;
    WrongCode();
    EXPECT_EQ(screen->QuickopFailures, 1);

    // One digit: a typed 1 waits for a second digit.
    NVRAMData.QuickopPIN = 5;
    // The entry needs at least two digits even for a one-digit code, so the first 1 counts as no
    // failure and the second one does.
    screen->QuickopPopUp();
    Type("1");
    // Either sign will do, since no frames have run and the dialog may not have reached x 0 yet.
    EXPECT_TRUE(Open(screen->QuickopDialog) || screen->QuickopTitle != nullptr);
    EXPECT_EQ(screen->QuickopFailures, 1);
    Type("1");
    EXPECT_EQ(screen->QuickopFailures, 2);

    // A code the settings image holds beyond six digits is never reached.
    NVRAMData.QuickopPIN = 0xFFFFFFFFu;
    screen->QuickopFailures = 0;
    screen->QuickopPopUp();
    // The loop ends as soon as the title is gone. Twelve keys are more than the ten digits of
    // 4294967295, and the bound keeps the test from running on if the entry never closes. The
    // result must be one failure.
    for (int i = 0; i < 12 && screen->QuickopTitle; ++i) screen->CheckQuickop(6);
    EXPECT_EQ(screen->QuickopFailures, 1);
    EXPECT_FALSE(QuickMenuAsked());
}

// --- Language dialog and maker information ----------------------------------

class LanguageDialogTest : public PopUpTest {
protected:
    // Unused entries are left at 0. The number of languages is not checked against the size of the
    // array.
    void Languages(std::vector<uint32_t> bits)
    {
        std::memset(NVRAMData.PlrSelLanguages, 0, sizeof NVRAMData.PlrSelLanguages);
        for (size_t i = 0; i < bits.size(); ++i) NVRAMData.PlrSelLanguages[i] = bits[i];
    }
    // Returns the buttons in list order, the order of the operator's languages, so buttons[1]
    // belongs to the second one set. The marker is not a LanguageButton and is left out.
    std::vector<LanguageButton*> Buttons()
    {
        std::vector<LanguageButton*> out;
        List walk(screen->LanguageDialog->Members);
        for (; walk.Current; walk.Advance(1)) {
            auto* b = dynamic_cast<LanguageButton*>(static_cast<Group*>(walk.Current));
            if (b) out.push_back(b);
        }
        return out;
    }
};

TEST_F(LanguageDialogTest, FewerFlagsAreCentred)
{
    NVRAMData.Options[OptLangFlags] = 1;
    struct {
        std::vector<uint32_t> languages;
        // Each further flag moves the start 33 px to the left, half the step between flags: 278,
        // 245, 212, then 179 for four. Six languages also start at 179, so a row holds four flags
        // and the rest go below.
        int firstX;
    } cases[] = {
        {{LANG_ENGLISH}, 278},
        {{LANG_ENGLISH, 2}, 245},
        {{LANG_ENGLISH, 2, 4}, 212},
        {{LANG_ENGLISH, 2, 4, 8, 16, LANG_GREEK}, 179},
    };
    for (const auto& c : cases) {
        Languages(c.languages);
        screen->CreateLanguageDialog();
        const auto buttons = Buttons();
        ASSERT_EQ(buttons.size(), c.languages.size());
        EXPECT_EQ(buttons[0]->X, c.firstX) << c.languages.size() << " flags";
        Frames(50); // the old dialog leaves with the frame
    }
}

// The current language stands in the middle, so a marker left on the first flag would be noticed.
// The marker takes its place from the button, so it has to be set again whenever the dialog is
// rebuilt.
TEST_F(LanguageDialogTest, MarkerOnTheCurrentLanguageOnly)
{
    Languages({2, LANG_ENGLISH, 4});
    NVRAMData.CurrentLanguage = LANG_ENGLISH;
    screen->LanguagePopUp();
    ASSERT_TRUE(Open(screen->LanguageDialog));
    const auto buttons = Buttons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[1]->Language, LANG_ENGLISH);
    ASSERT_TRUE(Shown(screen->LanguageHilite));
    EXPECT_EQ(screen->LanguageHilite->X, buttons[1]->X);
    EXPECT_EQ(screen->LanguageHilite->Y, buttons[1]->Y);

    // A second touch closes the dialog and hides the marker.
    screen->LanguagePopUp();
    EXPECT_FALSE(Open(screen->LanguageDialog));
    EXPECT_FALSE(Shown(screen->LanguageHilite));

    // The operator's list is read again on the next opening.
    Languages({2, 4});
    screen->LanguagePopUp();
    EXPECT_EQ(Buttons().size(), 2u);
    EXPECT_FALSE(Shown(screen->LanguageHilite)) << "the current language is not offered";
}

// The code entry is checked through its title as well: it must be ended, not just covered, or
// typed digits would be carried on. A second call closes the information again.
TEST_F(LanguageDialogTest, MakerInformationOpensClosingEveryOtherPopUp)
{
    NVRAMData.QuickopPIN = 2651;
    screen->OptionsPopUp();
    screen->QuickopPopUp();
    ASSERT_NE(screen->QuickopTitle, nullptr);
    screen->OrvelInfoPopUp();
    EXPECT_TRUE(Open(screen->MakerInfoDialog));
    EXPECT_FALSE(Open(screen->OptionsDialog));
    EXPECT_EQ(screen->QuickopTitle, nullptr);
    screen->OrvelInfoPopUp();
    EXPECT_FALSE(Open(screen->MakerInfoDialog));
}

} // namespace

// The challenge broadcasts come every half second while the challenged
// screen is being put up; one heard then must not open that screen again,
// which would hang up on the challenger and dial anew.
TEST_F(MainMenuTest, AChallengeHeardWhileTheChallengedScreenIsUpOpensItOnce)
{
    MenuClass* menu = MenuClass::GetInstance();
    BaseScreen* challenged = ScreenOf(SCREENTYPE_LINK, 1);
    ASSERT_NE(challenged, nullptr);
    struct Case {
        BaseScreen* current;
        BaseScreen* pending;
        BaseScreen* pendingAfter;
    };
    // The request opens the challenged screen only from elsewhere. If that screen is already
    // current, nothing becomes pending; if it is already pending, it stays so.
    const Case cases[] = {
        {screen, nullptr, challenged},
        {challenged, nullptr, nullptr},
        {screen, challenged, challenged},
    };
    int step = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(step++);
        menu->CurrentScreen = c.current;
        menu->PendingScreen = c.pending;
        // Replaces all the flags, so that nothing left by the case before takes part.
        menu->Flags = MF_LINK_RECEIVED;
        testing::internal::CaptureStdout();
        menu->TakeChallengeRequest();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.pendingAfter, menu->PendingScreen);
        // The request is used up even when it is ignored. If it stayed set, it would open the
        // screen later, once the player had left it.
        EXPECT_FALSE(menu->TestFlag(MF_LINK_RECEIVED));
    }
    // MenuClass outlives this test, while TearDown deletes the screen it points at, so the
    // pointers are cleared here first.
    menu->CurrentScreen = menu->PendingScreen = nullptr;
    menu->Flags = 0;
}
