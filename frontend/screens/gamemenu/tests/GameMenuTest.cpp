// The game menu's pages, players buttons, quiz table turns and badges, and
// the details panels of the selected game (help text, high-score panel,
// preview), on a world without a display driven by a virtual clock.
#include "GameMenuFixture.h"

#include <array>
#include <map>

#include "CData.h"
#include "FlcWriter.h"
#include "ProgramReport.h"
#include "TextBitmaps.h"
#include "TextFit.h"
#include "TextSystem.h"

namespace {

constexpr int PREVIEW_TEST_W = 64, PREVIEW_TEST_H = 48;

struct PageCase {
    const char* name;
    int listed;                  // games 0.. listed in slots 0..listed-1
    std::vector<int> notOffered; // not in the current language
    std::vector<int> noLogo;     // games whose picture is missing
    std::vector<int> perPage;    // game buttons on each page, in ring order
};

// A game that is switched off (status 0 in the settings image, as the
// operator or a price of 0 leaves it) gets no button, so no players button
// can start it; free play makes games free, not switched-off games
// available.
TEST_F(GameMenuTest, OnlyGamesThatAreOnAndPricedGetAButton)
{
    const struct {
        const char* name;
        uint8_t status;
        uint8_t nibble; // the price in the settings image
        uint8_t freePlay;
        bool shown;
    } cases[] = {
        {"on, price 1", 3, 1, 0, true},
        {"off by the operator", 0, 1, 0, false},
        {"price 0", 3, 0, 0, false},
        {"price 0 under free play", 3, 0, 1, false},
        {"price 2 under free play, no credits", 3, 2, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint8_t g = 12;
        NVRAMData.Credits = 0;
        NVRAMData.Options[OptFreePlay] = c.freePlay;
        NVRAMData.Games[g].Status = c.status;
        NVRAMData.Games[g].Price = static_cast<uint8_t>(0x50 | c.nibble);
        NVRAMData.Games[11].Status = 3;
        NVRAMData.Games[11].Price = 1;
        NVRAMData.Categories[0][0] = 11;
        NVRAMData.Categories[0][1] = g;
        // The prices are applied as at start-up and after the operator menus.
        MenuClass::GetInstance()->ApplyPrice();
        screen->RefreshCategory(0);
        EXPECT_EQ(c.shown ? 2 : 1, screen->GameCount[0]);
        bool found = false;
        for (ListT<Sprite> b(screen->PageGroup[0]->Members); b.Current; b.Advance(1))
            if (auto* button = dynamic_cast<GameMenuButton*>(b.Current)) found |= button->GetGameID() == g;
        EXPECT_EQ(c.shown, found);
        Frame();
    }
}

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

// The main menu's grid is built from the counts before the pages exist:
// a count that differs from the pages shows an empty category or hides one.
TEST_F(GameMenuTest, CountWithoutPagesMatchesThePages)
{
    const struct {
        const char* name;
        int listed;
        std::vector<int> notOffered, noLogo, switchedOff, emptySlots;
    } cases[] = {
        {"25 usable games", 25, {}, {}, {}, {}},
        {"another language", 12, {3, 10}, {}, {}, {}},
        {"missing logo", 12, {}, {3}, {}, {}},
        {"switched off", 12, {}, {}, {5}, {}},
        {"empty slots between games", 12, {}, {}, {}, {2, 7}},
        {"all at once", 20, {1}, {4}, {6}, {8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(NVRAMData.Categories, EMPTY_SLOT, sizeof NVRAMData.Categories);
        for (int g : c.notOffered) KGlob.Games[g].LanguageMask = 0x2;
        std::vector<Bitmap*> saved;
        for (int g : c.noLogo) {
            saved.push_back(GameLogos[g]);
            GameLogos[g] = nullptr;
        }
        std::vector<uint8_t> status;
        for (int g : c.switchedOff) {
            status.push_back(NVRAMData.Games[g].Status);
            NVRAMData.Games[g].Status = 0;
        }
        std::vector<int> games = Range(0, c.listed);
        for (int s : c.emptySlots) games[s] = EMPTY_SLOT;
        Offer(0, games);
        int onPages = 0;
        for (ButtonGroup* page : Pages(0)) onPages += GamesOn(page);
        ASSERT_EQ(screen->GameCount[0], onPages);

        screen->GameCount[0] = -1;
        screen->CountGames();
        EXPECT_EQ(screen->GameCount[0], onPages);

        for (int g : c.notOffered) KGlob.Games[g].LanguageMask = LANG_ENGLISH;
        for (size_t i = 0; i < c.noLogo.size(); ++i) GameLogos[c.noLogo[i]] = saved[i];
        for (size_t i = 0; i < c.switchedOff.size(); ++i) NVRAMData.Games[c.switchedOff[i]].Status = status[i];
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

TEST_F(GameMenuTest, PriceStaysInsideItsButtonAndTheBadgeAboveTheTitle)
{
    KGlob.Games[0].ButtonFlags = 2;
    Offer(0, {0, 1, 2});
    const std::vector<GameMenuButton*> buttons = Buttons(screen->PageGroup[0]);
    ASSERT_EQ(buttons.size(), 3u);
    GameMenuButton* b = buttons[0];
    ASSERT_NE(b->Members, nullptr);
    Sprite* price = nullptr;
    Sprite* badge = nullptr;
    ListT<Sprite> walk(b->Members);
    for (; walk.Current; walk.Advance(1)) {
        if (walk.Current == b->ClickBkgSprite) continue;
        if (walk.Current->Bmp == screen->BadgeBmp1)
            badge = walk.Current;
        else
            price = walk.Current;
    }
    ASSERT_NE(price, nullptr);
    ASSERT_NE(badge, nullptr);
    // The next row starts 9 pixels under the button and covers whatever
    // reaches into it; the title is centred on the logo.
    EXPECT_LE(price->Y + price->Bmp->Height, LOGO_H);
    EXPECT_GE(price->Y, LOGO_H / 2);
    EXPECT_LE(badge->Y + badge->Bmp->Height, LOGO_H / 3);
}

// The rows of a rendered text that hold letters (pixels at least half
// covered, as the text check counts them), and their columns: {top, bottom,
// left, right}, or all -1 for none.
std::array<int, 4> LetterBox(Bitmap* b)
{
    std::array<int, 4> box{-1, -1, -1, -1};
    if (!b || !b->CData || b->Width < 1 || b->Height < 1) return box;
    std::vector<uint32_t> rgba(static_cast<size_t>(b->Width) * b->Height, 0);
    DrawCompBitmap32(rgba.data(), b->CData, 0, 0, b->Width, b->Height);
    for (int y = 0; y < b->Height; ++y)
        for (int x = 0; x < b->Width; ++x) {
            if ((rgba[static_cast<size_t>(y) * b->Width + x] >> 24) < 128) continue;
            if (box[0] < 0) box = {y, y, x, x};
            box[1] = y;
            box[2] = std::min(box[2], x);
            box[3] = std::max(box[3], x);
        }
    return box;
}

// Whatever price the machine shows (any of its currencies, a sign before
// or after the amount, one reaching below the line, a long amount, or
// credits), its letters keep three pixels clear of the game button's edge,
// where they would read as part of the logo's gold rim, and stay in the
// logo's rows from 38, three under row 34, the last the logo art gives its
// painted title.
TEST_F(GameMenuTest, EveryPriceKeepsClearOfTheButtonsRimAndOfTheTitle)
{
    constexpr int kMargin = 3, kTitleRowsEnd = 35, kTitleGap = 3;
    // The engine stays the program's only while the test runs, however it ends.
    struct EngineInUse {
        TextSystem engine{Coord(640, 480), Coord(12, 10)};
        EngineInUse() { textSystem = &engine; }
        ~EngineInUse() { textSystem = nullptr; }
    } inUse;
    struct Case {
        const char* format; // as the settings image holds it
        float valueOfCredit;
        uint8_t credits;
        bool inCredits;
    } cases[] = {
        {"&#36;%d", 0.25f, 1, false},
        {"&#36;%d", 0.25f, 2, false},
        {"&#36;%d", 10.0f, 1, false},
        {"&#36;%d", 9999.99f, 255, false},
        {"%d&#162;", 0.25f, 1, false},
        {"DM%d", 1.0f, 1, false},
        {"%dFr", 1.0f, 1, false},
        {"&#163;%d", 1.0f, 1, false},
        {"%dP", 1.0f, 1, false},
        {"%dL", 1.0f, 1, false},
        {"%dDr", 1.0f, 1, false},
        {"%d&#8364;", 1.0f, 1, false},
        {"&#8364;%d", 1.0f, 1, false},
        {"&#36;%d", 0.25f, 3, true},
        {"&#36;%d", 0.25f, 255, true},
    };
    for (const Case& c : cases) {
        std::memset(NVRAMData.CurrencyFormat, 0, sizeof NVRAMData.CurrencyFormat);
        std::snprintf(NVRAMData.CurrencyFormat, sizeof NVRAMData.CurrencyFormat, "%s", c.format);
        NVRAMData.ValueOfCredit = c.valueOfCredit;
        NVRAMData.Options[OptPriceInCredits] = c.inCredits;
        KGlob.Games[0].Price = c.credits;
        char text[HomeScreenRole::PRICE_TEXT_SIZE] = {0};
        const HomeScreenRole* home = ScreenAs<HomeScreenRole>(SCREENTYPE_MAIN_MENU);
        ASSERT_NE(home, nullptr);
        home->GamePriceText(text, 0);
        SCOPED_TRACE(text);
        Offer(0, {0});
        const std::vector<GameMenuButton*> buttons = Buttons(screen->PageGroup[0]);
        ASSERT_EQ(buttons.size(), 1u);
        Sprite* price = nullptr;
        ListT<Sprite> walk(buttons[0]->Members);
        for (; walk.Current; walk.Advance(1))
            if (walk.Current != buttons[0]->ClickBkgSprite) price = walk.Current;
        ASSERT_NE(price, nullptr);
        const std::array<int, 4> letters = LetterBox(price->Bmp);
        ASSERT_GE(letters[0], 0) << "no price shown";
        const int top = static_cast<int>(price->Y) + letters[0], bottom = static_cast<int>(price->Y) + letters[1];
        const int left = static_cast<int>(price->X) + letters[2], right = static_cast<int>(price->X) + letters[3];
        EXPECT_LE(bottom, LOGO_H - 1 - kMargin) << "the letters stand on the button's bottom rim";
        EXPECT_GE(top, kTitleRowsEnd + kTitleGap) << "the letters run into the logo's title";
        EXPECT_GE(left, kMargin) << "the letters stand on the button's left rim";
        EXPECT_LE(right, LOGO_W - 1 - kMargin) << "the letters stand on the button's right rim";
    }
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

// --- Game details: help text, high-score panel, preview --------------------

std::string HelpPath(int game)
{
    char name[32];
    std::snprintf(name, sizeof name, "game%03d.txt", game);
    return MachinePath("/usr/local/share/orvel/help/english/") + name;
}

void WriteHelp(int game, const std::string& text)
{
    const std::string path = HelpPath(game);
    MakeFolders(path.substr(0, path.rfind('/')));
    ASSERT_TRUE(testsupport::WriteText(path, text)) << path;
}

std::vector<int> LinesOf(Sprite* box)
{
    std::vector<int> ys;
    if (!box || !box->Members) return ys;
    ListT<Sprite> walk(box->Members);
    for (; walk.Current; walk.Advance(1)) ys.push_back(static_cast<int>(walk.Current->Y));
    return ys;
}

TEST_F(GameMenuTest, HelpTextBecomesOneSpriteALineAtItsHeight)
{
    const std::string word80(80, 'w');
    const std::string spaced170 = std::string(70, 'a') + " " + std::string(70, 'b') + " " + std::string(28, 'c');
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> ys;
    } cases[] = {
        // At the legible size (26 points, where 24 is given) a line takes
        // 17 rows and an empty one 8.
        {"leading empty lines are skipped, a middle one advances 8", "\n\n\nfirst\n\nsecond\r\n", {0, 17, 25}},
        {"a hint line shows only the phrase", "* anything at all\nnext\n", {0, 17}},
        {"a long line breaks at spaces", spaced170 + "\n", {0, 17, 34}},
        {"a line without spaces is cut every 80", word80 + word80 + "tail\n", {0, 17, 34}},
        {"a line of exactly 80 stays whole", word80 + "\n", {0}},
        {"a line starting with a zero byte ends the text", std::string("shown\n") + '\0' + "hidden\nmore\n", {0}},
    };
    const unsigned char game = 7;
    MenuClass::GetInstance()->SetGameID(game);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteHelp(game, c.text);
        testing::internal::CaptureStderr();
        std::unique_ptr<Sprite> box(screen->LoadInfo());
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("Info for Game filename: <<(7) " + HelpPath(game) + ">>"), std::string::npos) << log;
        EXPECT_EQ(LinesOf(box.get()), c.ys);
    }
}

// The pixels of a rendered text, unpacked.
std::vector<int> PixelsOf(Bitmap* b)
{
    std::vector<int> px;
    if (!b) return px;
    if (b->CData) b->DeCompress();
    if (!b->AllegBmp) return px;
    for (int y = 0; y < b->AllegBmp->h; ++y)
        for (int x = 0; x < b->AllegBmp->w; ++x) px.push_back(getpixel(b->AllegBmp, x, y));
    return px;
}

TEST_F(GameMenuTest, HelpTextIsShownAsWrittenNeverAsMarkup)
{
    TextSystem engine(Coord(640, 480), Coord(12, 10));
    textSystem = &engine;
    const unsigned char game = 9;
    MenuClass::GetInstance()->SetGameID(game);
    WriteHelp(game, "<i>Wide</i> &amp; <b>bold</b>\n");
    testing::internal::CaptureStderr();
    std::unique_ptr<Sprite> box(screen->LoadInfo());
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(LinesOf(box.get()).size(), 1u);
    ListT<Sprite> first(box->Members);
    const std::vector<int> shown = PixelsOf(first.Current->Bmp);

    TextDesc d("menu", 24);
    d.SetWordWrap(TextDesc::WRAP_WORD);
    d.SetSpacing(1);
    d.SetDefaultColour(Colour(255, 255, 255));
    engine.SetTextDescription(d);
    std::unique_ptr<Bitmap> literal(CreateText(
        "<b>&lt;i&gt;Wide&lt;/i&gt; &amp;amp; &lt;b&gt;bold&lt;/b&gt;</b>", GameMenuScreen::INFO_TEXT_W, 24, false, 1));
    std::unique_ptr<Bitmap> asMarkup(
        CreateText("<b><i>Wide</i> &amp; <b>bold</b></b>", GameMenuScreen::INFO_TEXT_W, 24, false, 1));
    textSystem = nullptr;
    EXPECT_EQ(shown, PixelsOf(literal.get())) << "every character of the line is drawn";
    EXPECT_NE(shown, PixelsOf(asMarkup.get()));
}

// The rightmost column of a rendered text that holds any ink (a pixel not of
// the picture's commonest value); -1 for none.
int InkRight(Bitmap* b)
{
    if (!b) return -1;
    if (b->CData) b->DeCompress();
    if (!b->AllegBmp) return -1;
    std::map<int, int> counts;
    for (int y = 0; y < b->AllegBmp->h; ++y)
        for (int x = 0; x < b->AllegBmp->w; ++x) counts[getpixel(b->AllegBmp, x, y)]++;
    int background = 0, most = -1;
    for (const auto& c : counts)
        if (c.second > most) most = c.second, background = c.first;
    int right = -1;
    for (int y = 0; y < b->AllegBmp->h; ++y)
        for (int x = right + 1; x < b->AllegBmp->w; ++x)
            if (getpixel(b->AllegBmp, x, y) != background) right = x;
    return right;
}

// The information pop-up's window is 415 wide with the text from x 30, and
// leaves it INFO_TEXT_ROOM pixels below its first line (the window ends
// above the last row of game buttons): a help text of long lines and
// many of them stays inside, every word of it shown.
TEST_F(GameMenuTest, HelpTextStaysInsideItsWindowWithEveryWord)
{
    TextSystem engine(Coord(640, 480), Coord(12, 10));
    textSystem = &engine;
    const std::string report = MachinePath("/var/help-report.log");
    std::remove(report.c_str());
    setenv("KORBA_REPORT", report.c_str(), 1);
    ProgramReportReopen();
    const unsigned char game = 10;
    MenuClass::GetInstance()->SetGameID(game);
    std::string text = "Ten Pin\n\n";
    std::vector<std::string> words;
    for (int i = 0; i < 50; ++i) words.push_back("word" + std::to_string(i));
    for (const std::string& w : words) text += w + " ";
    text += "\n";
    for (int i = 0; i < 6; ++i) text += "Line " + std::to_string(i) + " of the rules, short enough for one line.\n";
    WriteHelp(game, text);
    testing::internal::CaptureStderr();
    std::unique_ptr<Sprite> box(screen->LoadInfo());
    testing::internal::GetCapturedStderr();
    unsetenv("KORBA_REPORT");
    ProgramReportReopen();
    textSystem = nullptr;

    std::string shown;
    int last = 0;
    ListT<Sprite> walk(box->Members);
    for (; walk.Current; walk.Advance(1)) {
        Sprite* line = walk.Current;
        ASSERT_NE(line->Bmp, nullptr);
        EXPECT_LE(InkRight(line->Bmp), 415 - 30 - 20) << "a line runs to the window's edge, at y " << line->Y;
        if (line->Bmp->Name) shown += std::string(line->Bmp->Name) + " ";
        last = static_cast<int>(line->Y);
    }
    EXPECT_LE(last + kLegibleTextPixels, GameMenuScreen::INFO_TEXT_ROOM) << "the lines run below the window";
    size_t at = 0;
    for (const std::string& w : words) {
        at = shown.find(w + " ", at) != std::string::npos ? shown.find(w + " ", at) : shown.find(w + "<", at);
        ASSERT_NE(at, std::string::npos) << w << " is not shown: " << shown;
    }
    EXPECT_NE(shown.find("Line 5 of the rules, short enough for one line.<"), std::string::npos) << shown;
    EXPECT_EQ(testsupport::ReadText(report).find("text cut"), std::string::npos) << testsupport::ReadText(report);
}

TEST_F(GameMenuTest, MissingOrOversizedHelpTextStillGivesABoundedPanel)
{
    const unsigned char game = 8;
    std::remove(HelpPath(game).c_str());
    MenuClass::GetInstance()->SetGameID(game);
    testing::internal::CaptureStderr();
    std::unique_ptr<Sprite> missing(screen->LoadInfo());
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(LinesOf(missing.get()), std::vector<int>{0}) << "the one line that says so";
    EXPECT_NE(log.find("No help text for game 8"), std::string::npos) << log;

    // A file put there from outside can be of any size: it is read up to a
    // limit and the pop-up stays a page.
    std::string huge;
    for (int i = 0; i < 20000; ++i) huge += "line of help text\n";
    WriteHelp(game, huge);
    testing::internal::CaptureStderr();
    std::unique_ptr<Sprite> big(screen->LoadInfo());
    log = testing::internal::GetCapturedStderr();
    EXPECT_LE(LinesOf(big.get()).size(), 200u);
    EXPECT_NE(log.find("the rest is not shown"), std::string::npos) << log;

    MenuClass::GetInstance()->SetGameID(NO_GAME);
    std::unique_ptr<Sprite> none(screen->LoadInfo());
    EXPECT_EQ(LinesOf(none.get()), std::vector<int>{0}) << "no game: the same one line";
}

TEST_F(GameMenuTest, InfoPopUpOpensOverTheScreenAndATouchAnywhereClosesIt)
{
    WriteHelp(5, "Five\n");
    MenuClass::GetInstance()->SetGameID(5);
    testing::internal::CaptureStderr();
    screen->InfoPopUp();
    testing::internal::GetCapturedStderr();
    ASSERT_NE(screen->InfoDialog, nullptr);
    EXPECT_EQ(screen->InfoDialog->X, 0);
    EXPECT_EQ(screen->InfoDialog->Y, 76);
    ASSERT_NE(screen->InfoText, nullptr);
    EXPECT_EQ(screen->InfoText->X, 30);
    EXPECT_EQ(screen->InfoText->Y, 120);
    EXPECT_EQ(screen->MasterSprite->Y, -100);

    Sprite* text = screen->InfoText;
    screen->ClearDialogs();
    EXPECT_EQ(screen->InfoDialog, nullptr);
    EXPECT_EQ(screen->InfoText, nullptr);
    EXPECT_TRUE(text->Flags & SF_DELETE);
    EXPECT_EQ(screen->MasterSprite->Y, 26);
}

// The panel's members at one column of the table.
std::vector<int> RowsAt(ButtonGroup* panel, int x)
{
    std::vector<int> rows;
    if (!panel || !panel->Members) return rows;
    ListT<Sprite> walk(panel->Members);
    for (; walk.Current; walk.Advance(1))
        if (static_cast<int>(walk.Current->X) == x) rows.push_back(static_cast<int>(walk.Current->Y));
    return rows;
}

TEST_F(GameMenuTest, HighScorePanelShowsTheGamesTableAndItsOptions)
{
    const std::vector<int> allRows = {1, 19, 37, 55, 73, 91, 109, 127, 145, 163};
    // A quiz table's rows stand a row lower, under their heading.
    const std::vector<int> quizRows = {19, 37, 55, 73, 91, 109, 127, 145, 163, 181};
    std::memset(NVRAMData.HiScores, 0, sizeof NVRAMData.HiScores);
    std::memset(NVRAMData.CatHiScores3, 0, sizeof NVRAMData.CatHiScores3);
    // Only the third quiz table has a dated entry, in its fifth row; game 9
    // has one in its second row.
    NVRAMData.CatHiScores3[2][4].Date = 1700000000;
    NVRAMData.HiScores[9][1].Date = 1700000000;
    NVRAMData.HiScores[9][1].Score = 1234;

    struct Case {
        const char* name;
        unsigned char game;
        uint8_t category;
        bool noNames;
        std::vector<int> names, scoresCentred, scoresLeft, dates;
        bool heading;
    } cases[] = {
        {"an ordinary game", 9, 0, false, allRows, allRows, {}, {19}, false},
        {"names hidden", 9, 0, true, {}, {}, allRows, {19}, false},
        {"quiz game, third table", 3, 2, false, quizRows, quizRows, {}, {91}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KGlob.HiScoreCategory = c.category;
        NVRAMData.Options[OptNoNamesInHiScores] = c.noNames ? 1 : 0;
        ButtonGroup* old = screen->ScorePanel;
        screen->CreateHighScores(c.game, 306, 119);
        ButtonGroup* panel = screen->ScorePanel;
        ASSERT_NE(panel, nullptr);
        if (old) {
            EXPECT_TRUE(old->Flags & SF_DELETE) << "the old panel goes";
        }
        EXPECT_EQ(panel->X, 306);
        EXPECT_EQ(panel->Y, 119);
        EXPECT_EQ(RowsAt(panel, 5), c.names);
        EXPECT_EQ(RowsAt(panel, 155), c.scoresCentred);
        EXPECT_EQ(RowsAt(panel, 10), c.scoresLeft);
        EXPECT_EQ(RowsAt(panel, 219), c.dates);
        EXPECT_EQ(RowsAt(panel, 8), c.heading ? std::vector<int>{-1} : std::vector<int>{});
        EXPECT_EQ(RowsAt(panel, 0), c.heading ? std::vector<int>{-1} : std::vector<int>{});
    }
    NVRAMData.Options[OptNoNamesInHiScores] = 0;
}

// A thing on the screen as the layout test weighs it: where it shows, and
// whether it is a control or a text (which nothing may cover in part) or a
// picture (which may lie across another picture). A text is a picture its
// sprite owns; a window owns its picture too, but is no text.
struct Placed {
    std::string name;
    int x0, y0, x1, y1; // x1, y1 past the last column and row
    bool delicate;
    bool text; // a picture the sprite owns: a text rendered for it
};

void Place(std::vector<Placed>& out, const std::string& name, const Sprite* s, int ox, int oy, bool delicate)
{
    if (!s || !s->Bmp || s->X >= SPRITE_HIDDEN_X || (s->Flags & SF_DISABLED)) return;
    const int x = ox + static_cast<int>(s->X), y = oy + static_cast<int>(s->Y);
    const bool text = (s->Flags & SF_OWNBMP) != 0 && name.find("window") == std::string::npos;
    out.push_back({name, x, y, x + s->Bmp->Width, y + s->Bmp->Height, delicate || text, text});
}

// The members of a group, placed from the group's corner; texts (the
// pictures a member owns) are delicate, and so are all when asked.
void PlaceMembers(std::vector<Placed>& out, const std::string& name, const Sprite* group, bool allDelicate)
{
    if (!group || !group->Members || group->X >= SPRITE_HIDDEN_X || (group->Flags & SF_DISABLED)) return;
    ListT<Sprite> walk(group->Members);
    for (int k = 0; walk.Current; walk.Advance(1), ++k)
        Place(out, name + " member " + std::to_string(k), walk.Current, static_cast<int>(group->X),
            static_cast<int>(group->Y), allDelicate);
}

// Two things that overlap where one is a control or a text: one lies wholly
// inside the other (a caption on its plate, a logo in its frame), or the
// layout covers part of a control. Texts among themselves are the text
// check's (their boxes overlap by design, their letters do not).
std::vector<std::string> PartlyCovered(const std::vector<Placed>& things)
{
    std::vector<std::string> faults;
    auto inside
        = [](const Placed& a, const Placed& b) { return a.x0 >= b.x0 && a.y0 >= b.y0 && a.x1 <= b.x1 && a.y1 <= b.y1; };
    for (size_t i = 0; i < things.size(); ++i)
        for (size_t j = i + 1; j < things.size(); ++j) {
            const Placed &a = things[i], &b = things[j];
            if (!a.delicate && !b.delicate) continue;
            const bool overlap = a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
            if (!overlap || inside(a, b) || inside(b, a)) continue;
            if (a.text && b.text) continue;
            faults.push_back(a.name + " and " + b.name + " lie partly over each other");
        }
    return faults;
}

// The game menu with a quiz game chosen, and with its information window
// open: the master picture over the logo, the quiz table's heading and
// rows, the preview bar and the players buttons each stand clear of the
// others, or wholly inside one.
TEST_F(GameMenuTest, NoControlOrTextOfTheChosenGameLiesPartlyUnderAnother)
{
    WriteHelp(3, "Three\n");
    screen->Category = 2;
    Offer(2, {3, 4});
    screen->BuildScreen();
    GameMenuButton* quiz = Buttons(screen->PageGroup[2])[0];
    ASSERT_EQ(quiz->GetGameID(), 3);
    KGlob.Games[3].MaxPlayers = 4;
    testing::internal::CaptureStderr();
    quiz->SpriteClick();
    testing::internal::GetCapturedStderr();
    Frame();

    auto chosen = [&]() {
        std::vector<Placed> things;
        Place(things, "master picture", screen->MasterSprite, 0, 0, false);
        Place(things, "game logo", screen->GameLogo, 0, 0, false);
        PlaceMembers(things, "score panel", screen->ScorePanel, false);
        for (Placed& p : things)
            if (p.name.rfind("score panel", 0) == 0) p.delicate = true; // the heading plate carries a caption
        PlaceMembers(things, "preview bar", screen->PreviewBar, true);
        for (int i = 0; i <= GameMenuScreen::CHALLENGE_BUTTON; ++i)
            Place(things, "players button " + std::to_string(i), screen->PlayerButtons[i], 0, 0, true);
        return things;
    };
    std::vector<Placed> things = chosen();
    ASSERT_GE(things.size(), 16u) << "master, logo, the heading and ten rows, the preview bar, a players button";
    for (const std::string& f : PartlyCovered(things)) ADD_FAILURE() << "quiz game chosen: " << f;

    testing::internal::CaptureStderr();
    screen->InfoPopUp();
    testing::internal::GetCapturedStderr();
    Frame();
    things = chosen();
    PlaceMembers(things, "information window", screen->InfoDialog, false);
    if (screen->InfoText) PlaceMembers(things, "information text", screen->InfoText, true);
    for (const std::string& f : PartlyCovered(things)) ADD_FAILURE() << "information window open: " << f;

    // Closed, the window gives the preview bar and the table back.
    screen->ClearDialogs();
    EXPECT_FALSE(screen->ScorePanel->Flags & SF_DISABLED);
    EXPECT_EQ(static_cast<int>(screen->PreviewBar->X), 350);
    EXPECT_EQ(static_cast<int>(screen->PreviewBar->Y), 315);
}

TEST_F(GameMenuTest, MissingPreviewLeavesTheButtonNormalAndThePanelShown)
{
    MenuClass::GetInstance()->SetGameID(6);
    screen->CreateHighScores(6, 306, 119);
    testing::internal::CaptureStderr();
    screen->PreviewBtn->SpriteClick();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Preview Not Found (6) "), std::string::npos) << log;
    EXPECT_EQ(screen->PreviewBtn->State, 0);
    EXPECT_EQ(screen->PreviewFlags & 2, 0);
    EXPECT_FALSE(screen->ScorePanel->Flags & SF_DISABLED);
    EXPECT_EQ(screen->PreviewFrame->X, SPRITE_HIDDEN_X);
}

TEST_F(GameMenuTest, PreviewPlaysEveryFrameAndStopsAtTheEndOfTheAnimation)
{
    // Three frames, the middle one in another colour.
    const std::string path = std::string(FileLoc) + "preview/game004.flc";
    MakeFolders(path.substr(0, path.rfind('/')));
    {
        FlcWriter w;
        ASSERT_TRUE(w.Open(path, PREVIEW_TEST_W, PREVIEW_TEST_H, 10));
        RGB pal[256] = {};
        pal[1] = {63, 0, 0, 0};
        pal[2] = {0, 63, 0, 0};
        std::vector<uint8_t> pixels(PREVIEW_TEST_W * PREVIEW_TEST_H, 1);
        ASSERT_TRUE(w.AddFrame(pixels.data(), PREVIEW_TEST_W, pal));
        std::fill(pixels.begin(), pixels.end(), 2);
        ASSERT_TRUE(w.AddFrame(pixels.data(), PREVIEW_TEST_W, pal));
        std::fill(pixels.begin(), pixels.end(), 1);
        ASSERT_TRUE(w.AddFrame(pixels.data(), PREVIEW_TEST_W, pal));
        ASSERT_TRUE(w.Close());
    }
    std::snprintf(KGlob.Games[4].PreviewName, sizeof KGlob.Games[4].PreviewName, "game004");
    MenuClass::GetInstance()->SetGameID(4);
    screen->CreateHighScores(4, 306, 119);

    testing::internal::CaptureStderr();
    screen->StartPreview(false);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(screen->PreviewFlags & 2, 2) << "playing";
    EXPECT_EQ(screen->PreviewBtn->State, 255);
    EXPECT_EQ(screen->PreviewFrame->X, 302);
    EXPECT_EQ(screen->PreviewFrame->Y, 110);
    EXPECT_EQ(screen->MasterSprite->X, SPRITE_HIDDEN_X);
    EXPECT_TRUE(screen->ScorePanel->Flags & SF_DISABLED) << "the panel gives way to the preview";

    // The second frame reaches the preview picture: green, where the first
    // was red.
    auto centre = [&]() {
        Bitmap* b = screen->PreviewBmp;
        if (b->CData) b->DeCompress();
        const int p = getpixel(b->AllegBmp, PREVIEW_TEST_W / 2, PREVIEW_TEST_H / 2);
        b->Compress(true);
        return p;
    };
    EXPECT_GT(getr16(centre()), 200);
    fakeClock += 20;
    screen->Idle();
    EXPECT_GT(getg16(centre()), 200);

    for (int i = 0; i < 5 && (screen->PreviewFlags & 2); ++i) {
        fakeClock += 20;
        screen->Idle();
    }
    EXPECT_EQ(screen->PreviewFlags & 2, 0) << "the animation ended";
    EXPECT_EQ(screen->PreviewBtn->State, 0);
    EXPECT_EQ(screen->PreviewFrame->X, SPRITE_HIDDEN_X);
    EXPECT_EQ(screen->MasterSprite->X, 347);
    EXPECT_EQ(screen->ScorePanel->X, 306);
    EXPECT_FALSE(screen->ScorePanel->Flags & SF_DISABLED);
}

TEST_F(GameMenuTest, HeadToHeadLimitHoldsOnlyOnTheGameMenu)
{
    KGlob.Games[12].MaxPlayers = 3;
    screen->Category = 4;
    struct Case {
        const char* name;
        unsigned char screenType;
        int shown;
    } cases[] = {
        {"the game menu's head-to-head category", SCREENTYPE_GAME_MENU, 2},
        {"the same game chosen on the network games menu", SCREENTYPE_NET_MENU, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuClass::GetInstance()->SetScreenType(c.screenType);
        screen->NumPlayerSelect(&KGlob.Games[12], 1, 162, 385);
        EXPECT_EQ(screen->ShownPlayers, c.shown);
        EXPECT_EQ(screen->PlayerButtons[2]->X == SPRITE_HIDDEN_X, c.shown == 2);
    }
}

} // namespace

TEST_F(GameMenuTest, ThePreviewPictureIsBlankBeforeAnyPreview)
{
    // The menu's first frames draw it; a new surface holds whatever memory
    // held, which showed as noise.
    BITMAP* preview = screen->PreviewBmp->AllegBmp;
    ASSERT_NE(nullptr, preview);
    int stray = 0;
    for (int y = 0; y < preview->h; ++y)
        for (int x = 0; x < preview->w; ++x) stray += getpixel(preview, x, y) != 0;
    EXPECT_EQ(0, stray);
}
