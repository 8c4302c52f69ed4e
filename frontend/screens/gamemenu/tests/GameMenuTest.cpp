// The game menu's pages, players buttons, quiz table turns and badges, on a
// world without a display driven by a virtual clock. The buttons' pictures
// are written into the test's machine root so that LoadGraphics builds the
// real buttons; the game logos are the test's own bitmaps.
#include <gtest/gtest.h>

#include <allegro.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Compositor.h"
#include "GameMenuScreen.h"
#include "MachineRoot.h"
#include "GameMenuButtons.h"
#include "MenuClass.h"
#include "MenuDefs.h"
#include "MenuWorld.h"
#include "NVRAMImage.h"
#include "OfflineRoot.h"
#include "Sprite.h"
#include "World.h"
#include "kglob.h"

namespace {

constexpr int LOGO_W = 140, LOGO_H = 52;

std::unique_ptr<testsupport::OfflineRoot> root;
uint32_t fakeClock = 0;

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
    clear_to_color(b, makecol24(60, 120, 200));
    PALETTE pal;
    generate_332_palette(pal);
    ASSERT_EQ(save_pcx(path.c_str(), b, pal), 0) << path;
    destroy_bitmap(b);
}

class Env : public ::testing::Environment {
public:
    void SetUp() override
    {
        root.reset(new testsupport::OfflineRoot("korba-gamemenu"));
        MachinePathInto("/usr/local/share/orvel/menugraphics/", FileLoc, FILE_LOC_SIZE);
        WritePicture("game/buttons/gamebutt", LOGO_W, LOGO_H);
        WritePicture("game/buttons/morebutt", LOGO_W, LOGO_H);
        WritePicture("game/prosports01", 40, 24);
        WritePicture("game/prosports02", 40, 24);
        for (const char* p : {"p1butt", "p1butta", "p2butt", "p2butta", "p3butt", "p3butta", "p4butt", "p4butta",
                 "rvbuttg", "tdbuttg", "playbutt", "stopbutt", "infobutt", "menuback"})
            WritePicture(std::string("game/buttons/") + p, 70, 46);
        MakeDirs(MachinePath("/var/config"));
    }
    void TearDown() override { root.reset(); }
};

const ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

class GameMenuTest : public MenuWorld {
protected:
    void SetUp() override
    {
        fakeClock = 100000;
        WorldSetTimer([]() -> uint32_t { return fakeClock; });
        RealTimeOffset = 0;
        MenuWorld::SetUp();
        world->Now = world->PrevTime = fakeClock;
        KGlob.EngineMode = 2;
        frame.assign(640 * 480, 0);
        CompositorSetBackground(nullptr, 640);
        DGAInitGraph();
        CompositorSetFrame(frame.data(), 640);

        std::memset(NVRAMData.Options, 0, sizeof NVRAMData.Options);
        std::memset(NVRAMData.Categories, EMPTY_SLOT, sizeof NVRAMData.Categories);
        NVRAMData.CurrentLanguage = LANG_ENGLISH;
        KGlob.GameCount = MAX_GAMES;
        KGlob.EditionCheck = nullptr; // Zolt: everything is placed at once
        KGlob.HiScoreCategory = 0;
        move_delay = 0;
        for (int g = 0; g < MAX_GAMES; ++g) {
            GameData& d = KGlob.Games[g];
            std::memset(&d, 0, sizeof d);
            std::snprintf(d.ArtName, sizeof d.ArtName, "game%03d", g);
            d.LanguageMask = LANG_ENGLISH;
            d.MaxPlayers = 1;
            d.Price = 1;
        }

        screen = GameMenuScreen::GetInstance();
        testing::internal::CaptureStderr();
        screen->LoadGraphics();
        testing::internal::GetCapturedStderr();
        // Every game but 101 has a logo, as the machine's content gives it.
        for (int g = 0; g < GAME_LOGO_COUNT; ++g) {
            Bitmap* b = nullptr;
            if (g != GAME_IN_MENU) {
                b = new Bitmap(LOGO_W, LOGO_H, 1, &KGlob.Video, 16);
                logos.push_back(b);
            }
            GameLogos[g] = b;
        }
        MenuClass::GetInstance()->SetGameID(NO_GAME);
    }

    void TearDown() override
    {
        GameMenuScreen::DeleteInstance();
        MenuWorld::TearDown();
        for (Bitmap*& l : GameLogos) l = nullptr;
        for (Bitmap* b : logos) delete b;
        logos.clear();
        MelvexLogo = VelaMasterBmp = uparrowBmp = dnarrowBmp = nullptr;
    }

    // One world frame at the virtual clock (flagged sprites are deleted).
    void Frame()
    {
        KGlob.NextFrameDue = fakeClock;
        world->NextFrame(0);
    }
    // Frames of 10 ms until the clock reaches t.
    void FrameTo(uint32_t t)
    {
        while (fakeClock < t) {
            fakeClock = fakeClock + 10 < t ? fakeClock + 10 : t;
            Frame();
        }
    }

    // Refreshes one category with the games listed in its slots.
    void Offer(unsigned char cat, const std::vector<int>& games)
    {
        for (size_t s = 0; s < games.size(); ++s) NVRAMData.Categories[cat][s] = static_cast<uint8_t>(games[s]);
        testing::internal::CaptureStderr();
        screen->RefreshCategory(cat);
        testing::internal::GetCapturedStderr();
    }

    static std::vector<GameMenuButton*> Buttons(ButtonGroup* page)
    {
        std::vector<GameMenuButton*> out;
        if (!page || !page->Members) return out;
        ListT<Sprite> walk(page->Members);
        for (; walk.Current; walk.Advance(1)) {
            auto* b = dynamic_cast<GameMenuButton*>(walk.Current);
            if (b) out.push_back(b);
        }
        return out;
    }
    static int GamesOn(ButtonGroup* page)
    {
        int n = 0;
        for (GameMenuButton* b : Buttons(page))
            if (b->GetGameID() != 255) ++n;
        return n;
    }
    static GameMenuButton* PageTurn(ButtonGroup* page)
    {
        for (GameMenuButton* b : Buttons(page))
            if (b->GetGameID() == 255) return b;
        return nullptr;
    }
    // The pages of a category in ring order from its first page.
    std::vector<ButtonGroup*> Pages(unsigned char cat)
    {
        std::vector<ButtonGroup*> out;
        ButtonGroup* p = screen->PageGroup[cat];
        while (p && out.size() < 20) {
            out.push_back(p);
            p = p->NextPage;
            if (p == screen->PageGroup[cat]) break;
        }
        return out;
    }
    static std::vector<int> Range(int from, int count)
    {
        std::vector<int> v;
        for (int i = 0; i < count; ++i) v.push_back(from + i);
        return v;
    }
    // Whether s is a member of some game button of the category's pages.
    bool BadgeOf(unsigned char cat, Sprite* s)
    {
        for (ButtonGroup* p : Pages(cat))
            for (GameMenuButton* b : Buttons(p))
                if (b->Members && IsInList(ListCursor::HeaderOf(b->Members->Cursor), s)) return true;
        return false;
    }

    GameMenuScreen* screen = nullptr;
    std::vector<uint16_t> frame;
    std::vector<Bitmap*> logos;
};

struct PageCase {
    const char* name;
    int listed;                  // games 0.. listed in slots 0..listed-1
    std::vector<int> notOffered; // not in the current language
    std::vector<int> noLogo;     // games whose picture is missing
    std::vector<int> perPage;    // game buttons on each page, in ring order
};

TEST_F(GameMenuTest, PagesHoldTenGamesAndFormAClosedRing)
{
    const std::vector<PageCase> cases = {
        {"25 usable games", 25, {}, {}, {10, 10, 5}},
        {"ten games fit one page", 10, {}, {}, {10}},
        {"11th game not offered still breaks the page", 11, {10}, {}, {10, 0}},
        {"missing logo drops the game", 12, {}, {3}, {10, 1}},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(NVRAMData.Categories, EMPTY_SLOT, sizeof NVRAMData.Categories);
        for (int g : c.notOffered) KGlob.Games[g].LanguageMask = 0x2;
        std::vector<Bitmap*> saved;
        for (int g : c.noLogo) {
            saved.push_back(GameLogos[g]);
            GameLogos[g] = nullptr;
        }
        Offer(0, Range(0, c.listed));

        const std::vector<ButtonGroup*> pages = Pages(0);
        ASSERT_EQ(pages.size(), c.perPage.size());
        int total = 0;
        for (size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE("page " + std::to_string(i));
            EXPECT_EQ(GamesOn(pages[i]), c.perPage[i]);
            EXPECT_EQ(pages[i]->PageIndex, static_cast<int>(i));
            EXPECT_EQ(pages[i]->LastPage, i + 1 == pages.size() ? 1 : 0);
            GameMenuButton* more = PageTurn(pages[i]);
            if (pages.size() > 1) {
                ASSERT_NE(more, nullptr);
                EXPECT_EQ(static_cast<int>(more->X), 130);
                EXPECT_EQ(static_cast<int>(more->Y), 305);
            } else {
                EXPECT_EQ(more, nullptr);
            }
            total += c.perPage[i];
        }
        // The ring closes: the last page leads back to the first.
        EXPECT_EQ(pages.back()->NextPage, pages.size() > 1 ? pages.front() : nullptr);
        EXPECT_EQ(screen->GameCount[0], total);

        for (int g : c.notOffered) KGlob.Games[g].LanguageMask = LANG_ENGLISH;
        for (size_t i = 0; i < c.noLogo.size(); ++i) GameLogos[c.noLogo[i]] = saved[i];
        screen->DeleteCategory(0);
        Frame();
    }
}

TEST_F(GameMenuTest, PageTurnShowsTheNextPageAndLeadsBackToTheFirst)
{
    screen->Category = 0;
    Offer(0, Range(0, 25));
    ButtonGroup* first = screen->PageGroup[0];
    for (int turn = 1; turn <= 3; ++turn) {
        screen->NextPage(0);
        ButtonGroup* now = screen->PageGroup[0];
        EXPECT_EQ(now->PageIndex, turn % 3);
        EXPECT_EQ(static_cast<int>(now->X), 16);
        EXPECT_EQ(static_cast<int>(now->Y), 114);
        // Its first game is selected silently.
        EXPECT_EQ(MenuClass::GetInstance()->GetGameID(), Buttons(now).front()->GetGameID());
    }
    EXPECT_EQ(screen->PageGroup[0], first);
}

struct PlayersCase {
    const char* name;
    int maxPlayers;
    uint8_t buttonFlags;
    uint8_t category;
    std::vector<int> x; // x of buttons 1..4 players; -1 = parked off screen
};

TEST_F(GameMenuTest, PlayersButtonsAreCentredInTheirStrip)
{
    const std::vector<PlayersCase> cases = {
        {"three players", 3, 0, 0, {355, 435, 515, -1}},
        {"one player", 1, 0, 0, {435, -1, -1, -1}},
        {"four players", 4, 0, 0, {315, 395, 475, 555}},
        {"two-players flag", 4, 1, 0, {-1, 435, -1, -1}},
        {"head to head without the flag", 1, 0, 4, {395, 475, -1, -1}},
        {"no players", 0, 0, 0, {-1, -1, -1, -1}},
    };
    for (const PlayersCase& c : cases) {
        SCOPED_TRACE(c.name);
        screen->Category = c.category;
        screen->ShownPlayers = 0;
        screen->PreviewBar->SetCord(350, 315, 10, 0);
        GameData g = KGlob.Games[7];
        g.MaxPlayers = static_cast<uint8_t>(c.maxPlayers);
        g.ButtonFlags = c.buttonFlags;
        screen->NumPlayerSelect(&g, 1, 306, 363);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE("button " + std::to_string(i + 1));
            NumPlayerButton* b = screen->PlayerButtons[i];
            ASSERT_NE(b, nullptr);
            if (c.x[i] < 0) {
                EXPECT_EQ(b->X, SPRITE_HIDDEN_X);
            } else {
                EXPECT_EQ(static_cast<int>(b->X), c.x[i]);
                EXPECT_EQ(static_cast<int>(b->Y), 363);
            }
        }
        // Without a tournament or a linked machine neither is offered.
        EXPECT_EQ(screen->PlayerButtons[4]->X, SPRITE_HIDDEN_X);
        EXPECT_EQ(screen->PlayerButtons[5]->X, SPRITE_HIDDEN_X);
        EXPECT_EQ(screen->PreviewBar->X, c.maxPlayers == 0 ? SPRITE_HIDDEN_X : 350.0f);
    }
}

TEST_F(GameMenuTest, UnchangedPlayerCountLeavesTheButtonsAlone)
{
    GameData g = KGlob.Games[7];
    g.MaxPlayers = 2;
    screen->NumPlayerSelect(&g, 1, 306, 363);
    ASSERT_EQ(screen->ShownPlayers, 2);
    // Moved away by someone else; a refresh without `always` keeps it there.
    screen->PlayerButtons[0]->SetCord(1, 2, 3, 0);
    screen->NumPlayerSelect(&g, 0, 306, 363);
    EXPECT_EQ(static_cast<int>(screen->PlayerButtons[0]->X), 1);
    screen->NumPlayerSelect(&g, 1, 306, 363);
    EXPECT_EQ(static_cast<int>(screen->PlayerButtons[0]->X), 395);
}

TEST_F(GameMenuTest, QuizTablesTurnEveryFiveSecondsSkippingFour)
{
    MenuClass::GetInstance()->SetGameID(3);
    screen->ScoreTime = fakeClock;
    std::vector<int> seen = {KGlob.HiScoreCategory};
    for (int i = 0; i < 6; ++i) {
        screen->Idle();
        seen.push_back(KGlob.HiScoreCategory);
        // Not yet due: nothing turns.
        fakeClock += 4999;
        screen->Idle();
        EXPECT_EQ(KGlob.HiScoreCategory, seen.back());
        fakeClock += 1;
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 5, 6, 0}));
}

TEST_F(GameMenuTest, QuizTablesStayForOtherGamesAndWhilePreviewIsShown)
{
    struct Case {
        const char* name;
        unsigned char game;
        bool preview;
        int expected;
    } cases[] = {
        {"game 33 turns", 33, false, 1},
        {"an ordinary game keeps its table", 5, false, 0},
        {"a shown preview holds the table", 3, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KGlob.HiScoreCategory = 0;
        MenuClass::GetInstance()->SetGameID(c.game);
        screen->PreviewFrame->SetCord(c.preview ? 302 : SPRITE_HIDDEN_X, 110, 100, 0);
        screen->ScoreTime = fakeClock;
        screen->Idle();
        EXPECT_EQ(KGlob.HiScoreCategory, c.expected);
        EXPECT_EQ(screen->ScoreTime, fakeClock + 5000);
    }
}

TEST_F(GameMenuTest, DeletedCategoryLeavesNoBadgeBehind)
{
    for (int g : {1, 2, 3, 40, 41}) KGlob.Games[g].ButtonFlags = 2;
    Offer(0, {0, 1, 2, 3, 4});
    Offer(1, {40, 41, 42});
    ASSERT_EQ(screen->BadgeCount, 5);

    screen->DeleteCategory(0);
    Frame(); // the pages and their buttons are destroyed now
    ASSERT_EQ(screen->BadgeCount, 2);
    for (int i = 0; i < screen->BadgeCount; ++i) EXPECT_TRUE(BadgeOf(1, screen->Badges[i]));

    // Refreshing a category replaces its badges instead of piling them up.
    Offer(1, {40, 41, 42});
    Frame();
    ASSERT_EQ(screen->BadgeCount, 2);
    for (int i = 0; i < screen->BadgeCount; ++i) EXPECT_TRUE(BadgeOf(1, screen->Badges[i]));

    // The blink and the screen's clear touch every listed badge: under the
    // address sanitizer a stale entry fails here.
    screen->BadgeTime = fakeClock;
    screen->Idle();
    for (int i = 0; i < screen->BadgeCount; ++i) EXPECT_GT(screen->Badges[i]->TimedEvents->Count(), 0);
    screen->ClearScreen();
}

TEST_F(GameMenuTest, BadgeTableStopsAtThirtyTwo)
{
    for (int g = 0; g < 60; ++g) KGlob.Games[g].ButtonFlags = 2;
    Offer(0, Range(0, 30));
    Offer(1, Range(30, 30));
    EXPECT_EQ(screen->BadgeCount, 32);
    screen->DeleteCategory(1);
    Frame();
    EXPECT_EQ(screen->BadgeCount, 30);
    for (int i = 0; i < screen->BadgeCount; ++i) EXPECT_TRUE(BadgeOf(0, screen->Badges[i]));
}

TEST_F(GameMenuTest, SelectGameFindsItsPageOrFallsBackToTheFirstGame)
{
    screen->Category = 2;
    Offer(2, Range(20, 25));
    ButtonGroup* first = screen->PageGroup[2];

    // Game 43 is the 24th listed: page 3.
    screen->SelectGameInCurrentCategory(43);
    ASSERT_NE(screen->SelectedButton, nullptr);
    EXPECT_EQ(screen->SelectedButton->GetGameID(), 43);
    EXPECT_EQ(screen->PageGroup[2]->PageIndex, 2);

    // From page 3 the walk goes round the ring to page 2.
    screen->SelectGameInCurrentCategory(31);
    EXPECT_EQ(screen->SelectedButton->GetGameID(), 31);
    EXPECT_EQ(screen->PageGroup[2]->PageIndex, 1);

    // Not in the category: page 1 and its first game.
    screen->SelectGameInCurrentCategory(90);
    EXPECT_EQ(screen->PageGroup[2], first);
    ASSERT_NE(screen->SelectedButton, nullptr);
    EXPECT_EQ(screen->SelectedButton->GetGameID(), 20);
}

TEST_F(GameMenuTest, BuildShowsTheFirstPageAfterAReset)
{
    screen->Category = 0;
    Offer(0, Range(0, 25));
    screen->SelectGameInCurrentCategory(22);
    ASSERT_EQ(screen->PageGroup[0]->PageIndex, 2);

    screen->ResetPage = 0;
    screen->BuildScreen();
    EXPECT_EQ(screen->PageGroup[0]->PageIndex, 2);
    EXPECT_EQ(static_cast<int>(screen->PageGroup[0]->X), 16);
    EXPECT_EQ(MenuClass::GetInstance()->GetScreenType(), SCREENTYPE_GAME_MENU);
    screen->ClearScreen();
    EXPECT_EQ(screen->PageGroup[0]->X, SPRITE_HIDDEN_X);

    screen->ResetPage = 1;
    screen->BuildScreen();
    EXPECT_EQ(screen->PageGroup[0]->PageIndex, 0);
    EXPECT_EQ(static_cast<int>(screen->PageGroup[0]->X), 16);
    EXPECT_EQ(static_cast<int>(screen->CategoryTitle[0]->Y), 90);
    screen->ClearScreen();
}

bool DunroEdition()
{
    return true;
}

TEST_F(GameMenuTest, DunroSlidesThePageInAndParksItAfterTheClear)
{
    KGlob.EditionCheck = DunroEdition;
    move_delay = 100;
    screen->Category = 0;
    Offer(0, Range(0, 5));
    ButtonGroup* page = screen->PageGroup[0];
    MenuClass::GetInstance()->SetScreenType(SCREENTYPE_MAIN_MENU);
    screen->BuildScreen();
    EXPECT_EQ(static_cast<int>(page->X), -320);
    // The page waits one delay, then slides for two.
    FrameTo(fakeClock + 90);
    EXPECT_EQ(static_cast<int>(page->X), -320);
    FrameTo(fakeClock + 110);
    EXPECT_GT(page->X, -320.0f);
    EXPECT_LT(page->X, 16.0f);
    FrameTo(fakeClock + 150);
    EXPECT_EQ(static_cast<int>(page->X), 16);
    EXPECT_EQ(static_cast<int>(screen->CategoryTitle[0]->X), 0);
    EXPECT_EQ(static_cast<int>(screen->SideBar->X), 0);

    // A touched game's logo slides in from the right edge.
    Buttons(page)[0]->SpriteClick();
    ASSERT_NE(screen->GameLogo, nullptr);
    EXPECT_EQ(static_cast<int>(screen->GameLogo->X), 640);
    FrameTo(fakeClock + 150);
    EXPECT_EQ(static_cast<int>(screen->GameLogo->X), 403);
    EXPECT_EQ(static_cast<int>(screen->MasterSprite->Y), 26);

    screen->ClearScreen();
    FrameTo(fakeClock + 150);
    EXPECT_EQ(static_cast<int>(page->X), 16); // still leaving
    FrameTo(fakeClock + 100);
    EXPECT_EQ(page->X, SPRITE_HIDDEN_X);
    EXPECT_EQ(screen->GameLogo->X, SPRITE_HIDDEN_X);
    EXPECT_EQ(screen->SideBar->X, SPRITE_HIDDEN_X);
}

TEST_F(GameMenuTest, TouchingAGameSelectsItAndShowsItsLogo)
{
    screen->Category = 0;
    Offer(0, Range(0, 5));
    screen->BuildScreen();
    GameMenuButton* b = Buttons(screen->PageGroup[0])[2];
    b->SpriteClick();
    EXPECT_EQ(MenuClass::GetInstance()->GetGameID(), 2);
    EXPECT_EQ(screen->SelectedButton, b);
    ASSERT_NE(screen->GameLogo, nullptr);
    EXPECT_EQ(static_cast<int>(screen->GameLogo->X), 403);
    EXPECT_EQ(static_cast<int>(screen->GameLogo->Y), 57);
    EXPECT_EQ(static_cast<int>(screen->PlayerButtons[0]->X), 435);
    screen->ClearScreen();
    EXPECT_EQ(MenuClass::GetInstance()->GetGameID(), NO_GAME);
    EXPECT_EQ(screen->GameLogo->X, SPRITE_HIDDEN_X);
}

} // namespace
