// The main menu's category grid, side bars and sparkle, on a world without a
// display. The category and side-bar pictures are written into the test's
// machine root, so the grid is laid out with real picture sizes.
#include <gtest/gtest.h>

#include <allegro.h>
#include <sys/stat.h>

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
#include "Categories.h"
#include "GameMenuScreen.h"
#include "MachineRoot.h"
#include "MainMenuScreen.h"
#include "JukeboxButtons.h"
#include "MainMenuButtons.h"
#include "MenuDefs.h"
#include "MenuWorld.h"
#include "NVRAMImage.h"
#include "OfflineRoot.h"
#include "Sprite.h"
#include "SpriteText.h"
#include "World.h"
#include "hostkit.h"
#include "kglob.h"
#include "melvex.h"

namespace {

constexpr int CAT_W = 140, CAT_H = 90;

std::unique_ptr<testsupport::OfflineRoot> root;

void MakeDirs(const std::string& path)
{
    for (size_t i = 1; i < path.size(); ++i)
        if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
    mkdir(path.c_str(), 0755);
}

void WritePicture(const std::string& name, int w, int h)
{
    const std::string path = std::string(FileLoc) + name + ".pcx";
    MakeDirs(path.substr(0, path.rfind('/')));
    BITMAP* b = create_bitmap_ex(24, w, h);
    clear_to_color(b, makecol24(200, 60, 60));
    PALETTE pal;
    generate_332_palette(pal);
    ASSERT_EQ(save_pcx(path.c_str(), b, pal), 0) << path;
    destroy_bitmap(b);
}

class Env : public ::testing::Environment {
public:
    void SetUp() override
    {
        root.reset(new testsupport::OfflineRoot("korba-mainmenu"));
        MachinePathInto("/usr/local/share/orvel/menugraphics/", FileLoc, FILE_LOC_SIZE);
        for (const char* c : {"action", "card", "quizword", "strategy", "h2h", "zoltquil", "dunro2k3", "erotic",
                 "velasports", "tandemix"})
            WritePicture(std::string("main/cats/") + c, CAT_W, CAT_H);
        WritePicture("main/sides", 119, 307);
        WritePicture("main/filler01", 80, 80);
        MakeDirs(MachinePath("/var/config"));
    }
    void TearDown() override { root.reset(); }
};

const ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

// Any picture will do for a game's logo; only its presence counts.
Bitmap* Logo()
{
    static Bitmap* logo = new Bitmap(8, 8, 0, nullptr, 16);
    return logo;
}

class MainMenuTest : public MenuWorld {
protected:
    void SetUp() override
    {
        MenuWorld::SetUp();
        WorldSetTouchSample(NoTouch);
        world->Now = world->PrevTime = 10000;
        KGlob.NextFrameDue = world->Now;

        std::memset(NVRAMData.Options, 0, sizeof NVRAMData.Options);
        NVRAMData.CurrentLanguage = LANG_ENGLISH;
        KGlob.GameCount = MAX_GAMES;
        KGlob.DDC = nullptr;
        KGlob.EditionCheck = nullptr; // the Zolt presentation: everything is placed at once
        move_delay = 0;
        SexCanBeOn = 0;
        for (int i = 0; i < MENU_CATEGORIES; ++i) KGlob.CategoryOrder[i] = static_cast<uint8_t>(i);
        for (Bitmap*& l : GameLogos) l = Logo();
        for (int g = 0; g < MAX_GAMES; ++g) NVRAMData.Games[g].Status = 3;
        gameMenu = GameMenuScreen::GetInstance();
        for (int c = 0; c < 12; ++c) gameMenu->GameCount[c] = 1;
        screen = MainMenuScreen::GetInstance();
    }

    void TearDown() override
    {
        MainMenuScreen::DeleteInstance();
        delete s_MelvexIface;
        s_MelvexIface = nullptr;
        MenuWorld::TearDown();
        for (Bitmap*& l : GameLogos) l = nullptr;
        MelvexLogo = ReleaseLogo = button01 = button01lit = nullptr;
        std::remove(MachinePath("/var/config/melvex.ctl").c_str());
    }

    // Categories of the buttons of one grid row, in layout order, with their
    // places relative to the row.
    struct Placed {
        int cat;
        int x, y;
        bool operator==(const Placed& o) const { return cat == o.cat && x == o.x && y == o.y; }
    };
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
    void Order(std::vector<int> cats)
    {
        for (int i = 0; i < MENU_CATEGORIES; ++i) KGlob.CategoryOrder[i] = 255;
        for (size_t i = 0; i < cats.size(); ++i) KGlob.CategoryOrder[i] = static_cast<uint8_t>(cats[i]);
    }
    void OnlyCategoriesWithGames(std::set<int> cats)
    {
        for (int c = 0; c < 12; ++c) gameMenu->GameCount[c] = cats.count(c) ? 1 : 0;
    }
    static bool Shown(Sprite* s) { return s && !(s->Flags & SF_DISABLED); }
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
        std::set<std::pair<int, int>> seen;
        Randomize(1234);
        for (int i = 0; i < passes; ++i) {
            screen->NextSparkle = 0;
            screen->Sparkle->SetCord(SPRITE_HIDDEN_X, 0, 200, 0);
            if (screen->Sparkle->TimedEvents) screen->Sparkle->TimedEvents->Clear(LIST_DELETE_ENGINE);
            screen->Idle();
            if (screen->Sparkle->X != SPRITE_HIDDEN_X)
                seen.insert({static_cast<int>(screen->Sparkle->X), static_cast<int>(screen->Sparkle->Y)});
        }
        return seen;
    }

    static void NoTouch()
    {
        KGlob.Mouse.LastX = KGlob.Mouse.LastY = -1000;
        KGlob.Mouse.LastButtons = 0;
    }
    // World frames covering the next `ms` milliseconds: timed moves and
    // hides fall due, retired sprites are deleted.
    void Frames(uint32_t ms)
    {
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
    uint8_t status;
    uint8_t sexCanBeOn;
    uint8_t allowNudity;
    bool logo;
    bool listed;
};

void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.what;
}

class GameListFilter : public MainMenuTest, public ::testing::WithParamInterface<ListCase> { };

TEST_P(GameListFilter, DecidesWhichGamesAreListed)
{
    const ListCase& c = GetParam();
    NVRAMData.Games[c.game].Status = c.status;
    SexCanBeOn = c.sexCanBeOn;
    NVRAMData.Options[OptAllowNudity] = c.allowNudity;
    if (!c.logo) GameLogos[c.game] = nullptr;

    screen->RefreshCategories(true);

    const bool listed = std::find(screen->GameList, screen->GameList + screen->GameCount, c.game)
        != screen->GameList + screen->GameCount;
    EXPECT_EQ(listed, c.listed) << c.what;
    EXPECT_EQ(MainMenuScreen::GameListedNow(static_cast<unsigned char>(c.game)), c.listed) << c.what;
}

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
    for (int g = 0; g < MAX_GAMES; ++g) NVRAMData.Games[g].Status = (g == 40 || g == 7 || g == 99) ? 3 : 0;
    screen->RefreshCategories(true);
    ASSERT_EQ(screen->GameCount, 3);
    EXPECT_EQ(screen->GameList[0], 7);
    EXPECT_EQ(screen->GameList[1], 40);
    EXPECT_EQ(screen->GameList[2], 99);
    EXPECT_EQ(screen->GameList[3], 255);
    EXPECT_EQ(screen->GameList[254], 255);
}

// --- The category grid -----------------------------------------------------

TEST_F(MainMenuTest, EroticCategoryOnlyWhileAdultContentIsAllowed)
{
    Order({5, 6, 7});
    screen->RefreshCategories(true);
    EXPECT_EQ(Row(screen->CategoryRows[0]), (std::vector<Placed>{{5, 0, 0}, {7, CAT_W + 13, 0}}));

    SexCanBeOn = 1;
    screen->RefreshCategories(true);
    EXPECT_EQ(
        Row(screen->CategoryRows[0]), (std::vector<Placed>{{5, 0, 0}, {6, CAT_W + 13, 0}, {7, 2 * (CAT_W + 13), 0}}));
}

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
    EXPECT_EQ(screen->LinkCategoryBtn, nullptr);
}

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
    EXPECT_EQ(first[3].x, 0);
    EXPECT_EQ(first[3].y, CAT_H + 10);
    EXPECT_EQ(Row(screen->CategoryRows[1]).size(), 3u);
    EXPECT_EQ(Row(screen->CategoryRows[2]).size(), 1u);
}

TEST_F(MainMenuTest, LinkedPlayButtonAtARowEndDoesNotCloseTheRow)
{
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

TEST_F(MainMenuTest, CategoryOrderEntriesOutsideTheGridAreSkipped)
{
    Order({0, 11, 200, 1});
    screen->RefreshCategories(true);
    EXPECT_EQ(Row(screen->CategoryRows[0]), (std::vector<Placed>{{0, 0, 0}, {1, CAT_W + 13, 0}}));
}

TEST_F(MainMenuTest, HiddenRefreshLeavesTheRowsOffScreen)
{
    screen->RefreshCategories(false);
    for (ButtonGroup* row : screen->CategoryRows) {
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->X, SPRITE_HIDDEN_X);
    }
    screen->RefreshCategories(true);
    const float ys[3] = {118, 218, 320};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(screen->CategoryRows[i]->X, 139);
        EXPECT_EQ(screen->CategoryRows[i]->Y, ys[i]);
    }
}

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
    int leftX, rightX;
    bool jukeboxButtonsShown;
};

void PrintTo(const BarCase& c, std::ostream* os)
{
    *os << c.what;
}

class SideBars : public MainMenuTest, public ::testing::WithParamInterface<BarCase> { };

TEST_P(SideBars, FollowTheMachinesFeatures)
{
    const BarCase& c = GetParam();
    if (c.jukebox) StartJukebox(c.jukebox);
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
    EXPECT_EQ(screen->JukeboxRightBtn->X, 542);
}

INSTANTIATE_TEST_SUITE_P(Cases, SideBars,
    ::testing::Values(BarCase{"no jukebox", nullptr, 80, 452, false},
        BarCase{"a hidden jukebox", "visible 0\nsidebars 0\n", 80, 452, false},
        BarCase{"a visible jukebox", "visible 1\nsidebars 0\n", 80, 452, true},
        BarCase{"a jukebox that wants the bars", "visible 1\nsidebars 1\n", 0, 532, true}));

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
    StartJukebox("visible 1\nsidebars 0\n");
    testing::internal::CaptureStderr();
    screen->LoadGraphics();
    screen->RefreshCategories(true);
    screen->RefreshSideBars();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(Shown(screen->JukeboxLeftBtn));
    screen->OptionsDialog->SetCord(0, 0, 3000, 0); // a pop-up left open
    screen->MakerInfoDialog->SetCord(0, 0, 20000, 0);
    screen->AlphaBar->Enable(0);

    screen->ClearScreen();
    Frames(300);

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
    EXPECT_EQ(screen->JukeboxRightBtn->X, 462);
    EXPECT_EQ(screen->LeftBar->X, 80);
    EXPECT_EQ(screen->RightBar->X, 452);
}

TEST_F(MainMenuTest, OptionLabelsAreRenderedFromTheirPhrases)
{
    testing::internal::CaptureStderr();
    screen->LoadGraphics();
    testing::internal::GetCapturedStderr();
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
        EXPECT_EQ(c.label->W, 146);
        EXPECT_EQ(c.label->H, 57);
    }
    // A second language change replaces the captions instead of stacking them.
    String* before = screen->PriceLabel->Text;
    screen->ChangeLanguage();
    EXPECT_NE(screen->PriceLabel->Text, before);
    EXPECT_STREQ(screen->PriceLabel->Text->Text, "<b>PRICE</b>");
}

// --- Sparkle ---------------------------------------------------------------

TEST_F(MainMenuTest, SparkleNeverBeyondTheCategoryButtons)
{
    OnlyCategoriesWithGames({0, 1});
    screen->RefreshCategories(true);
    screen->Sparkle = new Sprite(nullptr, SF_ONSCREEN);
    ASSERT_EQ(screen->CategoryCount, 2);
    EXPECT_EQ(SparklePlaces(200), (std::set<std::pair<int, int>>{{117, 82}, {241, 82}}));
}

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
        screen->NextSparkle = 0;
        screen->Idle();
    }
    EXPECT_EQ(screen->Sparkle->X, SPRITE_HIDDEN_X);
}

// --- Entering the menu -----------------------------------------------------

TEST(MainMenuEntry, WipeDependsOnTheScreenLeft)
{
    struct {
        unsigned char previous;
        int wipe;
    } cases[] = {{SCREENTYPE_MAIN_MENU, -1}, {SCREENTYPE_GAME_MENU, 9}, {SCREENTYPE_MODULE, 63}, {0, 0},
        {SCREENTYPE_NET_MENU, 45}, {30, 14}};
    for (const auto& c : cases) EXPECT_EQ(MainMenuScreen::EntryWipe(c.previous), c.wipe) << int(c.previous);
}

// --- Price text ------------------------------------------------------------

TEST_F(MainMenuTest, PriceTextOfAGameButton)
{
    struct {
        uint8_t price;
        uint8_t freePlay;
        const char* text;
    } cases[] = {{1, 0, "1 Credit"}, {2, 0, "2 Credits"}, {0, 0, "0 Credits"}, {3, 1, "FREEPLAY"}};
    for (const auto& c : cases) {
        KGlob.Games[5].Price = c.price;
        NVRAMData.Options[OptFreePlay] = c.freePlay;
        char out[MainMenuScreen::PRICE_TEXT_SIZE];
        EXPECT_STREQ(MainMenuScreen::GetGamePriceString(out, 5, 0), c.text);
    }
    char out[MainMenuScreen::PRICE_TEXT_SIZE] = "stale";
    KGlob.GameCount = 10;
    EXPECT_STREQ(MainMenuScreen::GetGamePriceString(out, 50, 0), "") << "a game the table does not hold";
}

} // namespace
