// The network games menu: its column of content games, the selection, the
// help pop-up, and the main menu's side bars while content packs are
// active. Packs are made active the way the machine learns of them: a
// content folder and an index file in the machine root.
#include "GameMenuFixture.h"

#include <fstream>

#include "DownloadableContent.h"
#include "MainMenuScreen.h"
#include "SkylButtons.h"
#include "SkylMenuScreen.h"
#include "SpriteText.h"

namespace {

// Runs the real menu screens on small made-up pictures and pack files, then reads back where the
// sprites stand. SetUp writes the pictures, puts the four games into the content category and
// loads the screen's graphics. A test calls Activate before Build, because BuildScreen takes the
// active packs from KGlob.DDC, and then looks through the column, its captions or the side bars.
// The picture height matters to the expected places, since buttons in a column stack by it.
constexpr int CAT_W = 120, CAT_H = 90;

struct Pack {
    int game;
    const char* folder;
    const char* index;
};
// The order here is the slot order: SetUp copies it into the category row, so with all four active
// 69 and 83 fill the left column, 52 and 53 the right.
const Pack kPacks[] = {
    {69, "brainbout", "bbddc.dat"},
    {83, "cluewhirl", "cwddc.dat"},
    {52, "wordknot", "wkddc.dat"},
    {53, "letterloop", "llddc.dat"},
};

// Moves the fixture's clock on instead of sleeping, so code that waits for time to pass goes on at
// once.
void VirtualDelay(uint32_t ms)
{
    fakeClock += ms;
}

class NetworkMenuTest : public GameMenuTest {
protected:
    void SetUp() override
    {
        GameMenuTest::SetUp();
        WorldSetDelay(VirtualDelay);
        for (const Pack& p : kPacks) {
            char name[64];
            // Game 69 gives "skylane/cats/game069", the folder BuildScreen joins with a game's
            // ArtName; the scaled picture below is for the side bar buttons.
            std::snprintf(name, sizeof name, "skylane/cats/game%03d", p.game);
            WritePicture(name, CAT_W, CAT_H);
            std::snprintf(name, sizeof name, "skylane/cats/scaled/game%03d", p.game);
            WritePicture(name, 96, 80);
        }
        WritePicture("main/buttons/skylbutt", 100, 90);
        WritePicture("main/filler01", 94, 80);
        // The whole row is emptied first, so that no game left in it joins the four; UsableGame
        // turns an EMPTY_SLOT away.
        std::memset(KGlob.CategoryGames[11], EMPTY_SLOT, sizeof KGlob.CategoryGames[11]);
        for (int i = 0; i < 4; ++i) KGlob.CategoryGames[11][i] = static_cast<uint8_t>(kPacks[i].game);
        net = SkylMenuScreen::GetInstance();
        testing::internal::CaptureStderr();
        net->LoadGraphics();
        testing::internal::GetCapturedStderr();
    }

    void TearDown() override
    {
        SkylMenuScreen::DeleteInstance();
        MainMenuScreen::DeleteInstance();
        // BuildScreen accepts a null DDC and then offers no content games, so the pointer must not
        // be left dangling. The index files go too, or their packs would still be present for the
        // next test.
        delete KGlob.DDC;
        KGlob.DDC = nullptr;
        for (const Pack& p : kPacks) std::remove(MachinePath(std::string("/var/orvel/ddc/") + p.index).c_str());
        GameMenuTest::TearDown();
    }

    // Makes the packs of these games present (and the others absent).
    void Activate(const std::vector<int>& games)
    {
        // The folders and word files are made for every pack; only the index file tells a present
        // pack from an absent one.
        for (const Pack& p : kPacks) {
            const std::string folder = MachinePath(std::string("/var/orvel/ddc/") + p.folder);
            MakeFolders(folder + "/english");
            std::ofstream(folder + "/english/pack001.txt") << "question|answer\n";
            std::ofstream(folder + "/words.txt") << "LOOP\n";
            const std::string index = MachinePath(std::string("/var/orvel/ddc/") + p.index);
            // Removed even for a pack that stays, so a second call in the same test drops the
            // packs of the first.
            std::remove(index.c_str());
            for (int g : games)
                if (g == p.game) std::ofstream(index) << "pack001\n";
        }
        // Made anew once the files are written. Each stream above is a temporary that closes at
        // the end of its statement, so the files are complete by now.
        delete KGlob.DDC;
        KGlob.DDC = new DownloadableContent();
    }

    void Build()
    {
        testing::internal::CaptureStderr();
        net->BuildScreen();
        testing::internal::GetCapturedStderr();
    }

    // The cast leaves out column members that are not content games, such as the tournament doors.
    // After ClearScreen the column is null and the result is empty.
    std::vector<SkylSelectButton*> Column()
    {
        std::vector<SkylSelectButton*> out;
        if (!net->GameColumn || !net->GameColumn->Members) return out;
        ListT<Sprite> walk(net->GameColumn->Members);
        for (; walk.Current; walk.Advance(1))
            if (auto* b = dynamic_cast<SkylSelectButton*>(walk.Current)) out.push_back(b);
        return out;
    }

    // The texts of a button's captions, shadow first.
    static std::vector<std::string> Captions(Sprite* b)
    {
        // AddLabel links a shadow and then its label, and BuildScreen adds the date before the
        // price. The result is therefore date shadow, date, price shadow, price, which makes index
        // 3 the price itself.
        std::vector<std::string> out;
        if (!b->Members) return out;
        ListT<Sprite> walk(b->Members);
        for (; walk.Current; walk.Advance(1))
            if (walk.Current->Text && walk.Current->Text->Text) out.push_back(walk.Current->Text->Text);
        return out;
    }

    SkylMenuScreen* net = nullptr;
};

TEST_F(NetworkMenuTest, ActiveContentGamesFillTwoColumnsWithPriceAndDate)
{
    Activate({69, 83, 52});
    // Two credits at 0.25 each make the 0.50 expected below.
    KGlob.Games[83].Price = 2;
    NVRAMData.ValueOfCredit = 0.25f;
    net->SelectedGame = 255;
    Build();

    const std::vector<SkylSelectButton*> column = Column();
    ASSERT_EQ(column.size(), 3u);
    // Places are relative to the column. The second button stands at 132 + 90 + 10 = 232; after
    // two buttons BuildScreen moves to x 504 and starts again at 132.
    struct Place {
        int game, x, y;
    } places[] = {{69, 0, 132}, {83, 0, 132 + CAT_H + 10}, {52, 504, 132}};
    for (size_t i = 0; i < column.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(column[i]->Game, places[i].game);
        EXPECT_EQ(static_cast<int>(column[i]->X), places[i].x);
        EXPECT_EQ(static_cast<int>(column[i]->Y), places[i].y);
        const std::vector<std::string> captions = Captions(column[i]);
        ASSERT_EQ(captions.size(), 4u);
        EXPECT_EQ(captions[0].rfind("Updated:", 0), 0u) << captions[0];
        EXPECT_EQ(captions[0], captions[1]) << "the shadow says the same";
        // The machine's own money text, its dollar sign an entity, not escaped again.
        EXPECT_EQ(captions[3], places[i].game == 83 ? "<b>&#36;0.50</b>" : "<b>&#36;0.25</b>");
        // Every label's box, its shadow's a pixel right of it, stays on the
        // screen; the price, its letters right-justified to its box's edge,
        // keeps a column clear of the screen's edge.
        ListT<Sprite> walk(column[i]->Members);
        int k = 0;
        for (; walk.Current; walk.Advance(1), ++k) {
            // Adds up column, button and label, as each position is relative to its owner. In the
            // right column the button starts at 14 + 504 = 518. The date label is moved to -9, so
            // it ends at 518 - 9 + 130 = 639 and its shadow at 640; the price ends at 638 and its
            // shadow at 639.
            const int end = 14 + places[i].x + static_cast<int>(walk.Current->X) + static_cast<int>(walk.Current->W);
            EXPECT_LE(end, k >= 2 ? 639 : 640) << captions[static_cast<size_t>(k)];
        }
    }
    EXPECT_EQ(net->GameColumn->X, 14);
    EXPECT_EQ(net->GameColumn->Y, 128);

    // The first game is selected: its logo, players buttons and scores.
    EXPECT_EQ(MenuClass::GetInstance()->GetGameID(), 69);
    ASSERT_NE(net->Logo, nullptr);
    EXPECT_EQ(net->Logo->Bmp, GameLogos[69]);
    EXPECT_EQ(net->Logo->X, 265);
    // SelectGame is given the button's place within the column, so the arrow for the button at 0,
    // 132 goes to 0, 284.
    EXPECT_EQ(net->Arrow->X, 0);
    EXPECT_EQ(net->Arrow->Y, 132 + 152);
    GameMenuScreen* games = GameMenuScreen::GetInstance();
    ASSERT_NE(games->ScorePanel, nullptr);
    EXPECT_EQ(games->ScorePanel->X, 164);
    EXPECT_EQ(games->ScorePanel->Y, 198);
    EXPECT_EQ(games->PlayerButtons[0]->X, 162 + (320 - 80) / 2 + 9);
    EXPECT_EQ(games->PlayerButtons[0]->Y, 385);
}

TEST_F(NetworkMenuTest, TheGameToSelectMustBeAnActiveContentGame)
{
    Activate({69, 83});
    struct Case {
        const char* name;
        uint8_t selected;
        int expected;
    } cases[] = {
        {"255 selects the first", 255, 69},
        {"an active game is selected", 83, 83},
        {"an inactive game selects nothing", 52, NO_GAME},
        {"a number past the game table selects nothing", 200, NO_GAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, or a game selected by the case before could pass for this one's
        // result.
        MenuClass::GetInstance()->SetGameID(NO_GAME);
        net->SelectedGame = c.selected;
        Build();
        EXPECT_EQ(MenuClass::GetInstance()->GetGameID(), c.expected);
        // ClearScreen only marks the column for deletion, so a frame is run before the next case
        // builds its own.
        net->ClearScreen();
        Frame();
    }
}

TEST_F(NetworkMenuTest, NoActivePackShowsNoGameAndSelectsNothing)
{
    Activate({});
    net->SelectedGame = 255;
    MenuClass::GetInstance()->SetGameID(NO_GAME);
    Build();
    EXPECT_TRUE(Column().empty());
    EXPECT_EQ(MenuClass::GetInstance()->GetGameID(), NO_GAME);
    // The logo sprite is made by the first selection, and SetUp's screen is new, so null shows
    // that SelectGame never got that far.
    EXPECT_EQ(net->Logo, nullptr);
    EXPECT_EQ(net->ScoreWindow->X, 166) << "the empty high-score frame stays";
}

TEST_F(NetworkMenuTest, TouchingAContentGameSelectsItAndItsPlayersKeepTheirNumber)
{
    Activate({69, 83});
    KGlob.Games[83].MaxPlayers = 3;
    // The game menu showed its head-to-head category last.
    GameMenuScreen::GetInstance()->Category = 4;
    net->SelectedGame = 255;
    Build();
    std::vector<SkylSelectButton*> column = Column();
    ASSERT_EQ(column.size(), 2u);
    // The second button stands at y 232, so the click must bring the arrow to 384. The players
    // shown must be this game's 3, whatever the category set above.
    column[1]->SpriteClick();
    EXPECT_EQ(MenuClass::GetInstance()->GetGameID(), 83);
    EXPECT_EQ(net->SelectedGame, 83);
    EXPECT_EQ(net->Arrow->Y, column[1]->Y + 152);
    EXPECT_EQ(net->Logo->Bmp, GameLogos[83]);
    EXPECT_EQ(GameMenuScreen::GetInstance()->ShownPlayers, 3);
}

TEST_F(NetworkMenuTest, HelpButtonOpensThePopUpAndTheNextTouchClosesIt)
{
    Activate({69});
    net->SelectedGame = 255;
    Build();
    testing::internal::CaptureStderr();
    net->InfoPopUp();
    testing::internal::GetCapturedStderr();
    ASSERT_NE(net->HelpDialog, nullptr);
    EXPECT_EQ(net->HelpDialog->X, 3);
    EXPECT_EQ(net->HelpDialog->Y, 110);
    ASSERT_NE(net->HelpText, nullptr);
    EXPECT_EQ(net->HelpText->X, 40);
    EXPECT_EQ(net->Logo->Y, 122);

    // The pop-up's close button covers the screen.
    ButtonGroup* dialog = net->HelpDialog;
    // No screen change has run in this test, so the current screen is set by hand before the close
    // button is clicked.
    MenuClass::GetInstance()->CurrentScreen = net;
    ListT<Sprite> walk(dialog->Members);
    CloseDialogButton* close = nullptr;
    for (; walk.Current && !close; walk.Advance(1)) close = dynamic_cast<CloseDialogButton*>(walk.Current);
    ASSERT_NE(close, nullptr);
    close->SpriteClick();
    EXPECT_EQ(net->HelpDialog, nullptr);
    EXPECT_EQ(net->HelpText, nullptr);
    // The dialog is only flagged, not yet deleted, so the pointer kept from before the click can
    // still be read here.
    EXPECT_TRUE(dialog->Flags & SF_DELETE);
    EXPECT_EQ(net->Logo->X, 265);
    EXPECT_EQ(net->Logo->Y, 145);
}

TEST_F(NetworkMenuTest, ClearScreenParksTheScreenAndForgetsTheGame)
{
    Activate({69});
    net->SelectedGame = 255;
    Build();
    ButtonGroup* column = net->GameColumn;
    // SelectedGame is left as it is, so a later visit opens on the same game if its pack is still
    // active.
    net->ClearScreen();
    EXPECT_EQ(net->GameColumn, nullptr);
    EXPECT_TRUE(column->Flags & SF_DELETE);
    // No frame runs in between, so X must hold the hidden place at once, even for the sprites
    // parked with a delay.
    for (Sprite* s : {static_cast<Sprite*>(net->TopBar), net->Arrow, net->Logo, net->ScoreWindow,
             GameMenuScreen::GetInstance()->MasterSprite})
        EXPECT_EQ(s->X, SPRITE_HIDDEN_X);
    EXPECT_EQ(net->Background, nullptr);
}

// --- The main menu's side bars with content packs --------------------------

// The SkylButton games of a bar and of its upper button's members, in list
// order, with their places.
struct BarButton {
    int game, x, y;
    bool operator==(const BarButton& o) const { return game == o.game && x == o.x && y == o.y; }
};
// GoogleTest finds this by its name and argument type and uses it to print a failed comparison
// readably.
void PrintTo(const BarButton& b, std::ostream* os)
{
    *os << "game " << b.game << " at " << b.x << "," << b.y;
}

// Looks at direct members only, so the buttons hanging from the left bar's upper button need a
// call of their own. Fillers and tournament doors are not SkylButtons and do not appear.
std::vector<BarButton> SkylButtonsOf(Sprite* s)
{
    std::vector<BarButton> out;
    if (!s || !s->Members) return out;
    ListT<Sprite> walk(s->Members);
    for (; walk.Current; walk.Advance(1))
        if (auto* b = dynamic_cast<SkylButton*>(walk.Current))
            out.push_back({b->Game, static_cast<int>(b->X), static_cast<int>(b->Y)});
    return out;
}

TEST_F(NetworkMenuTest, SideBarsOfferTheActiveContentGames)
{
    // The left lists begin with y 179 because FillNetworkSideBars adds slot 3's place before slot
    // 2's. With slot 0 alone, the lower copy has no game in slot 1 to repeat and carries 255,
    // while the upper one repeats 69.
    struct Case {
        const char* name;
        std::vector<int> active;
        std::vector<BarButton> right, leftUpper;
    } cases[] = {
        {"all four", {69, 83, 52, 53}, {{255, 8, 16}, {69, 13, 111}, {83, 13, 195}}, {{53, 4, 179}, {52, 4, 95}}},
        // Slot 0 alone: a filler in slot 1's place, and on the left copies
        // that send the player to the first game or to slot 0's.
        {"slot 0 alone", {69}, {{255, 8, 16}, {69, 13, 111}}, {{255, 4, 179}, {69, 4, 95}}},
    };
    MainMenuScreen* main = MainMenuScreen::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Activate(c.active);
        testing::internal::CaptureStderr();
        main->RefreshSideBars();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(SKYL, c.active.size());
        EXPECT_EQ(SkylButtonsOf(main->RightBar), c.right);
        ASSERT_NE(main->LeftBarBtn, nullptr);
        // The bar itself holds just the network games button; its two places are members of that
        // button and move with it.
        EXPECT_EQ(SkylButtonsOf(main->LeftBar), (std::vector<BarButton>{{255, 9, 15}}));
        EXPECT_EQ(SkylButtonsOf(main->LeftBarBtn), c.leftUpper);
        EXPECT_EQ(main->RightBar->X, 532) << "the bars come out";
        EXPECT_EQ(main->LeftBar->X, 0);
    }
}

TEST_F(NetworkMenuTest, ASideBarButtonOpensTheNetworkMenuOnItsGame)
{
    Activate({69, 83});
    SkylButton button(nullptr, nullptr, 83);
    MenuClass* menu = MenuClass::GetInstance();
    // Cleared first, so that the value found afterwards can only come from the click, and again at
    // the end, as TearDown deletes the screen it points to.
    menu->PendingScreen = nullptr;
    button.SpriteClick();
    EXPECT_EQ(net->SelectedGame, 83);
    EXPECT_EQ(menu->PendingScreen, net);
    menu->PendingScreen = nullptr;
}

} // namespace
