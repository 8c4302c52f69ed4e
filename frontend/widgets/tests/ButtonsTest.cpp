// The button family on a real menus' world without a display: layout of
// button groups, ownership of highlight pictures, and what each touch asks of
// the menu controller and the screens. Sounds are read back from the sound
// library's call log.
#include <gtest/gtest.h>

#include <allegro.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BaseScreen.h"
#include "Bitmap.h"
#include "Compositor.h"
#include "GameMenuScreen.h"
#include "MainMenuScreen.h"
#include "GameMenuButtons.h"
#include "JukeboxButtons.h"
#include "MainMenuButtons.h"
#include "MenuClass.h"
#include "MenuDefs.h"
#include "MenuWorld.h"
#include "OfflineRoot.h"
#include "ScreenButtons.h"
#include "TouchInput.h"
#include "World.h"
#include "kglob.h"

namespace {

// Set up once before the first test and released after the last, so the whole run shares one root
// and the sound log inside it.
std::unique_ptr<testsupport::OfflineRoot> offline;
std::string audioLog;
// Milliseconds on the clock handed to the world. It moves only when a test assigns it, so expected
// times are exact sums: a touch at 60000 with a 5000 ms delay must give 65000.
uint32_t fakeNow = 50000;
uint32_t FakeTimer()
{
    return fakeNow;
}

// Holds what has to outlive single tests. The menu and the game menu screen are singletons that
// carry their state from one test to the next, which is why the fixture resets them by hand.
class Env : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The root has to exist before the next line can ask it for its path, and the variable has
        // to be set before the first test plays a sound.
        offline.reset(new testsupport::OfflineRoot("korba-buttons"));
        audioLog = offline->Path() + "/audio.log";
        setenv("KORBA_AUDIO_LOG", audioLog.c_str(), 1);
    }
    void TearDown() override
    {
        // The singletons go while the offline root still exists; resetting the root first would
        // leave their destructors running without it.
        GameMenuScreen::DeleteInstance();
        MenuClass::DeleteInstance();
        offline.reset();
    }
};

// Registration happens while statics are initialised, before main runs the tests. GoogleTest takes
// ownership of the object, so nothing here deletes it.
const ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

// Lines of the sound log that played `name`.
int SoundsPlayed(const std::string& name)
{
    // A log that does not exist yet fails to open, the loop ends at once and the result is 0.
    // Tests rely on this, since the log is removed before each of them.
    std::ifstream in(audioLog);
    std::string line;
    int n = 0;
    // The space after the name keeps a longer name with the same beginning from being counted:
    // "game" does not match a line for "gameover".
    while (std::getline(in, line))
        if (line.rfind("PlayPreWave " + name + " ", 0) == 0) ++n;
    return n;
}

// Compares the whole line, flags included, so a sound played with other flags counts as not
// played. Use SoundsPlayed when the number of plays matters and the flags do not.
bool Played(const std::string& name, const char* flags)
{
    std::ifstream in(audioLog);
    std::string line;
    while (std::getline(in, line))
        if (line == "PlayPreWave " + name + " " + flags) return true;
    return false;
}

// A screen that records what the buttons ask of it; its ClearDialogs may run
// a nested touch of the button under test.
class FakeScreen : public BaseScreen {
public:
    void ClearScreen() override { }
    void BuildScreen() override { }
    void LoadGraphics() override { }
    void ClearDialogs() override
    {
        ++Cleared;
        // Depth stops the recursion: if the nested touch reaches ClearDialogs again, that inner
        // call just counts itself in Cleared. Without it a button lacking its own guard would
        // recurse until the stack ran out, instead of failing an expectation.
        if (Nested && Depth == 0) {
            ++Depth;
            // A touch left in the queue must be gone after the nested call.
            MouseEventType e{10, 10, 1, 0};
            InsertQue(&e);
            Nested->SpriteClick();
            MouseEventType out{};
            // QueGetEvent gives 0 when it has no event to hand out, so true here means the nested
            // touch threw away the event inserted just before it.
            QueueEmptyAfterNested = QueGetEvent(&out) == 0;
            --Depth;
        }
    }
    void TextUp() override { ++Ups; }
    void TextDown() override { ++Downs; }
    int Cleared = 0, Ups = 0, Downs = 0, Depth = 0;
    bool QueueEmptyAfterNested = false;
    // Not owned. Null, the default, makes ClearDialogs a plain counter; a test can set it back to
    // null to switch the nesting off.
    Sprite* Nested = nullptr;
};

// A button that only counts its touches.
class CountingButton : public MenuButton {
public:
    // The null second argument is the highlight picture; the two click backgrounds are what
    // ClickFirst looks for when it picks a member.
    CountingButton(Bitmap* normal, Bitmap* clickBkg, Bitmap* clickBkgHilite)
        : MenuButton(normal, nullptr, clickBkg, clickBkgHilite)
    {
    }
    int SpriteClick() override
    {
        ++Clicks;
        // Copied during the touch because ClickFirst has put the flag back to 0 by the time the
        // test can look at it.
        FirstClickSeen = GameMenuButton::firstclick;
        return 1;
    }
    int Clicks = 0;
    // -1 is a value the flag does not take in these tests, so it tells "not touched yet" from
    // "touched with the flag at 0".
    int FirstClickSeen = -1;
};

// A screen sprite whose drawing touches another sprite once: the way a
// touch can arrive again while the first one is still being handled.
class ReentrantSprite : public Sprite {
public:
    // No picture is needed, as DoDraw is overridden. The on-screen flag makes the sprite part of a
    // redraw, which is what triggers the second touch.
    explicit ReentrantSprite(Sprite* target) : Sprite(nullptr, SF_ONSCREEN), Target(target) { }
    int DoDraw() override
    {
        if (Armed && Target) {
            // Disarmed before the touch is passed on; the touch can cause another redraw, which
            // would otherwise come back here and touch again without end.
            Armed = false;
            ++Reentered;
            Target->SpriteClick();
        }
        return 1;
    }
    Sprite* Target;
    bool Armed = false;
    int Reentered = 0;
};

// Gives every test the same start: empty log, clock at 50000, no flags, no current or pending
// screen, game 7 selected, empty touch queue. Tests that change the singletons depend on this
// reset, not on the order they run in.
class Buttons : public MenuWorld {
protected:
    void SetUp() override
    {
        // Sound counts start from zero for each test. The result is ignored because the file may
        // not be there.
        std::remove(audioLog.c_str());
        MenuWorld::SetUp();
        PaintIntoMemory();
        fakeNow = 50000;
        RealTimeOffset = 0;
        WorldSetTimer(FakeTimer);
        // Both times are set to the same value, so the world sees no time passed since its
        // previous step and no timed event falls due because of the clock change.
        world->Now = world->PrevTime = fakeNow;
        MenuClass* menu = MenuClass::GetInstance();
        menu->ClearFlag(0xFFFFFFFFu);
        menu->CurrentScreen = nullptr;
        menu->PendingScreen = nullptr;
        menu->SetScreenType(SCREENTYPE_GAME_MENU);
        // Differs from the ids the tests select (5, 6, 255), so an unchanged id cannot pass for a
        // successful selection.
        menu->SetGameID(7);
        GameMenuButton::firstclick = 0;
        // The game button compares its id with this one to spot a repeated touch. Leaving the
        // previous test's id here could turn a first touch into a repeat.
        GameMenuButton::LastGameID = 255;
        QueFlush();
    }

    void TearDown() override
    {
        GameMenuScreen* games = GameMenuScreen::GetInstance();
        // The screen singleton outlives the world, so its pointers to sprites are dropped before
        // the world is torn down. Otherwise the next test would reach deleted buttons through
        // them.
        for (NumPlayerButton*& b : games->PlayerButtons) b = nullptr;
        games->PreviewBtn = nullptr;
        // The game menu's logo sprite and high-score panel go with the
        // world's screen list below.
        games->GameLogo = nullptr;
        games->ScorePanel = nullptr;
        games->SelectedButton = nullptr;
        // The world goes first and the pictures after it, because sprites still in the world's
        // lists may point at these pictures.
        MenuWorld::TearDown();
        for (Bitmap* b : pictures) delete b;
        pictures.clear();
    }

    // A w x h picture of one colour, owned by the test.
    Bitmap* Picture(int w, int h, int colour = 0x1234)
    {
        // The last argument asks for 16 bits per pixel; the colours the tests pass, such as 0xF800
        // and 0x07E0, are 16-bit values.
        Bitmap* b = new Bitmap(w, h, 0, &KGlob.Video, 16);
        if (b->AllegBmp) clear_to_color(b->AllegBmp, colour);
        pictures.push_back(b);
        return b;
    }
    // A picture the button under test deletes itself.
    Bitmap* OwnedPicture(int w, int h)
    {
        // Deliberately not added to pictures: the button deletes it, and TearDown would delete it
        // a second time. Use Picture for a button that leaves its pictures alone.
        Bitmap* b = new Bitmap(w, h, 0, &KGlob.Video, 16);
        if (b->AllegBmp) clear_to_color(b->AllegBmp, 0x4321);
        return b;
    }

    std::vector<Bitmap*> pictures;
};

// The event list may be null on a sprite, which counts as no pending events.
int TimedCount(Sprite* s)
{
    return s->TimedEvents ? s->TimedEvents->Count() : 0;
}

// --- Layout -----------------------------------------------------------------

struct RowCase {
    int startX;
    std::vector<std::pair<int, int>> places; // x, y of the five elements
};

TEST_F(Buttons, RowLayoutWrapsWhenTheNextElementWouldPassTheMargin)
{
    // Elements are 100 x 50 with gaps of 8 in a width of 320. From 0 the third ends at 216 + 100 =
    // 316 and fits; the fourth would end at 424 and wraps to y 50 + 8 = 58. From 10 the third
    // would already end at 226 + 100 = 326, so it wraps, back to x 10 and not to 0.
    const RowCase cases[] = {
        {0, {{0, 0}, {108, 0}, {216, 0}, {0, 58}, {108, 58}}},
        {10, {{10, 0}, {118, 0}, {10, 58}, {118, 58}, {10, 116}}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE("StartX " + std::to_string(c.startX));
        ButtonGroup* g = new ButtonGroup(0, 0, 10, 320, 480, 8, 8, c.startX, 0);
        for (size_t i = 0; i < c.places.size(); ++i) {
            Sprite* s = new Sprite(nullptr, 0);
            s->SetSize(100, 50);
            g->AddRowElement(s, 3);
            EXPECT_EQ(c.places[i].first, static_cast<int>(s->X)) << "element " << i;
            EXPECT_EQ(c.places[i].second, static_cast<int>(s->Y)) << "element " << i;
            // The group's own depth 10 plus the 3 given for the element.
            EXPECT_EQ(13, static_cast<int>(s->Z));
        }
        EXPECT_EQ(5, g->Members->Count());
        delete g;
    }
}

TEST_F(Buttons, ColumnLayoutWrapsWhenTheNextElementWouldPassTheBottom)
{
    ButtonGroup* g = new ButtonGroup(0, 0, 0, 480, 320, 8, 8, 0, 0);
    // The row rule turned on its side: height 320, elements 50 x 100. The third ends at 316, the
    // fourth would end at 424, so it starts a new column at x 50 + 8 = 58.
    const int want[][2] = {{0, 0}, {0, 108}, {0, 216}, {58, 0}, {58, 108}};
    for (const auto& w : want) {
        Sprite* s = new Sprite(nullptr, 0);
        s->SetSize(50, 100);
        g->AddColElement(s, 0);
        EXPECT_EQ(w[0], static_cast<int>(s->X));
        EXPECT_EQ(w[1], static_cast<int>(s->Y));
    }
    // Null elements are ignored by all three ways of adding; the count below must still be the
    // five real ones.
    g->AddRowElement(nullptr, 0);
    g->AddColElement(nullptr, 0);
    g->AddElementAt(nullptr, 0, 0, 0);
    EXPECT_EQ(5, g->Members->Count());
    delete g;
}

// --- Pictures and highlights -----------------------------------------------

TEST_F(Buttons, GeneratedHighlightGoesWithTheButtonAGivenOneStays)
{
    Bitmap* normal = Picture(40, 20);
    ClickButton* own = new ClickButton(normal, nullptr);
    ASSERT_NE(nullptr, own->HiliteBmp);
    EXPECT_EQ(1, own->OwnsHilite);
    EXPECT_NE(normal, own->HiliteBmp);
    EXPECT_EQ(40, static_cast<int>(own->W));
    EXPECT_EQ(20, static_cast<int>(own->H));
    EXPECT_FALSE(own->Flags & SF_CENTRE);
    EXPECT_TRUE(own->Flags & SF_CLICKABLE);
    // The address is kept for the list lookups. After the button is deleted it is only compared,
    // not read through.
    Bitmap* generated = own->HiliteBmp;
    EXPECT_TRUE(IsInList(world->BmpList, generated));
    delete own;
    EXPECT_FALSE(IsInList(world->BmpList, generated));

    Bitmap* normal2 = Picture(40, 20);
    Bitmap* lit = Picture(50, 30);
    ClickButton* given = new ClickButton(normal2, lit);
    EXPECT_EQ(0, given->OwnsHilite);
    EXPECT_EQ(lit, given->HiliteBmp);
    delete given;
    // Still ours: reading it after the button went must be sound.
    EXPECT_EQ(50, lit->Width);
    EXPECT_EQ(40, normal2->Width);
}

// With no highlight picture there is nothing to swap in, so neither the shown picture changes nor
// a timed event is queued that would later restore it.
TEST_F(Buttons, HiliteWithoutAPictureDoesNothing)
{
    CloseDialogButton* close = new CloseDialogButton(nullptr, false, false, OwnedPicture(30, 30), 0, 0, nullptr);
    EXPECT_EQ(nullptr, close->HiliteBmp); // a close button never flashes
    Bitmap* shown = close->Bmp;
    close->Hilite(200, 0);
    EXPECT_EQ(shown, close->Bmp);
    EXPECT_EQ(0, TimedCount(close));
    close->BkgHilite(100);
    EXPECT_EQ(0, TimedCount(close));
    delete close;

    // The contrast case: given a highlight and no delay, the swap happens at once and a single
    // event is left, the one that restores the picture.
    ClickButton* flashing = new ClickButton(Picture(30, 30), Picture(30, 30, 0xFFFF));
    flashing->Hilite(200, 0);
    EXPECT_EQ(flashing->HiliteBmp, flashing->Bmp);
    EXPECT_EQ(1, TimedCount(flashing)); // back to normal after 200 ms
    delete flashing;
}

TEST_F(Buttons, CaptionAndItsPictureGoWithTheButton)
{
    ClickButton* b = new ClickButton(Picture(30, 30), Picture(30, 30));
    b->AddText(new Sprite(OwnedPicture(20, 10), 0), 1, 2, 3);
    ASSERT_NE(nullptr, b->TextSprite);
    EXPECT_EQ(1, static_cast<int>(b->TextSprite->X));
    // Replacing the caption frees the old one and its picture (the sanitizer
    // reports a leak or a double free otherwise).
    b->ChangeText(new Sprite(OwnedPicture(20, 10), 0), 4, 5, 6);
    // One member, not two: the old caption has left the button's member list as well as
    // TextSprite.
    EXPECT_EQ(1, b->Members->Count());
    EXPECT_EQ(4, static_cast<int>(b->TextSprite->X));
    delete b;
}

// --- Groups and their first game -----------------------------------------------

TEST_F(Buttons, ClickFirstNeedsAMemberWithAClickBackground)
{
    ButtonGroup* g = new ButtonGroup(0, 0, 0, 320, 480, 8, 9, 0, 0);
    CountingButton* plain = new CountingButton(Picture(30, 30), nullptr, nullptr);
    g->AddRowElement(plain, 10);
    // The group's single member has no click background, so there is nothing to pick and no touch
    // is made.
    g->ClickFirst();
    EXPECT_EQ(0, plain->Clicks);

    CountingButton* game = new CountingButton(Picture(30, 30), Picture(30, 30), Picture(30, 30));
    CountingButton* second = new CountingButton(Picture(30, 30), Picture(30, 30), Picture(30, 30));
    g->AddRowElement(game, 10);
    g->AddRowElement(second, 10);
    g->ClickFirst();
    EXPECT_EQ(0, plain->Clicks);
    EXPECT_EQ(1, game->Clicks);
    EXPECT_EQ(0, second->Clicks);
    // The flag is 1 while the chosen button handles the touch and 0 again afterwards, which is how
    // a button can tell a programmed touch from a player's.
    EXPECT_EQ(1, game->FirstClickSeen);
    EXPECT_EQ(0, GameMenuButton::firstclick);
    delete g;
}

TEST_F(Buttons, UnHiliteDaughtersRestoresTheClickBackgrounds)
{
    ButtonGroup* g = new ButtonGroup(0, 0, 0, 320, 480, 8, 9, 0, 0);
    Bitmap* bkg = Picture(30, 30);
    Bitmap* sel = Picture(30, 30, 0xF800);
    CountingButton* game = new CountingButton(Picture(30, 30), bkg, sel);
    g->AddRowElement(game, 10);
    g->AddBackground(new Sprite(nullptr, 0), 0, 0); // not a button: left alone
    // Puts the button into the selected look by hand, since CountingButton's touch does not change
    // its background.
    game->ClickBkgSprite->SetBmp(sel, 0);
    g->UnHiliteDaughters(0);
    EXPECT_EQ(bkg, game->ClickBkgSprite->Bmp);
    delete g;
}

// --- Main menu ----------------------------------------------------------------

TEST_F(Buttons, CategoryButtonSetsOnlyRealCategories)
{
    struct Case {
        uint8_t cat;
        uint8_t shown;
        bool sound;
    };
    // 0 and 11 are the ends of the accepted range. 12 and 255 leave the category at its starting 3
    // and play nothing, yet the game menu still becomes the pending screen in all four cases.
    const Case cases[] = {{0, 0, true}, {11, 11, true}, {12, 3, false}, {255, 3, false}};
    GameMenuScreen* games = GameMenuScreen::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE("category " + std::to_string(c.cat));
        std::remove(audioLog.c_str());
        games->Category = 3;
        MenuClass::GetInstance()->PendingScreen = nullptr;
        MainMenuButton* b = new MainMenuButton(OwnedPicture(30, 30));
        b->SetCat(c.cat);
        EXPECT_EQ(1, b->SpriteClick());
        EXPECT_EQ(c.shown, games->Category);
        EXPECT_EQ(games, MenuClass::GetInstance()->PendingScreen);
        EXPECT_EQ(c.sound, Played("category", "0x0040"));
        delete b; // deletes its picture
    }
}

// --- Players buttons ------------------------------------------------------------

TEST_F(Buttons, PlayersButtonStartsOrHandsOver)
{
    struct Case {
        int value;
        uint32_t flag;
        uint8_t clicks;
        bool sound;
    };
    // Values 2 and 4 are player counts: they go into NumPlayers, start the game and leave touches
    // on. 254 and 255 are requests to other parts of the menu: NumPlayers stays 0, touches are
    // switched off and the "players" sound is heard.
    const Case cases[] = {
        {2, MF_START_GAME, 1, false},
        {4, MF_START_GAME, 1, false},
        {254, MF_LINK_CHALLENGE, 0, true},
        {255, MF_TOURN_GAME, 0, true},
    };
    GameMenuScreen* games = GameMenuScreen::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE("value " + std::to_string(c.value));
        std::remove(audioLog.c_str());
        MenuClass::GetInstance()->ClearFlag(0xFFFFFFFFu);
        // Has to be raised again for each case, because 254 and 255 leave touches off.
        Sprite::ClicksEnabled = 1;
        KGlob.NumPlayers = 0;
        games->PulseOn = 1;
        // A different time for each case keeps the previous PulseTime from satisfying the check.
        // The first case runs at 51000 and expects 53000.
        fakeNow += 1000;
        // Only the players buttons 1..4 delete their pressed picture.
        Bitmap* pressed = c.value <= 4 ? OwnedPicture(60, 40) : Picture(60, 40);
        NumPlayerButton* b = new NumPlayerButton(OwnedPicture(60, 40), pressed, c.value);
        EXPECT_EQ(60000, static_cast<int>(b->X));
        // ScreenList holds groups, so the address compared must be that of the button's Group
        // part.
        EXPECT_TRUE(IsInList(world->ScreenList, static_cast<Group*>(b)));
        EXPECT_EQ(1, b->SpriteClick());
        EXPECT_TRUE(MenuClass::GetInstance()->TestFlag(c.flag));
        EXPECT_EQ(c.clicks, Sprite::ClicksEnabled);
        EXPECT_EQ(c.sound, Played("players", "0x0040"));
        EXPECT_EQ(c.value <= 4 ? c.value : 0, KGlob.NumPlayers);
        EXPECT_EQ(0, games->PulseOn);
        EXPECT_EQ(fakeNow + 2000, games->PulseTime);
        // The pressed picture now, the normal one again after 90 ms.
        EXPECT_EQ(b->PressedBmp, b->Bmp);
        delete b; // the pressed picture goes with values 1..4 only
    }
}

TEST_F(Buttons, PlayersButtonStopsTheOtherButtonsSweep)
{
    GameMenuScreen* games = GameMenuScreen::GetInstance();
    NumPlayerButton* buttons[6];
    const int values[6] = {1, 2, 3, 4, 255, 254};
    for (int i = 0; i < 6; ++i) {
        buttons[i] = new NumPlayerButton(OwnedPicture(60, 40), nullptr, values[i]);
        games->PlayerButtons[i] = buttons[i];
        buttons[i]->Hilite(150, 300); // a sweep still pending
        // With a delay both steps are still ahead, lighting up and going back, hence two events
        // where an undelayed Hilite leaves one.
        ASSERT_EQ(2, TimedCount(buttons[i]));
    }
    buttons[2]->SpriteClick();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE("button " + std::to_string(i));
        if (i == 2) {
            // The touched button has its own flash running, so it keeps at least one event; the
            // other five lose theirs and show the normal picture.
            EXPECT_LT(0, TimedCount(buttons[i]));
        } else {
            EXPECT_EQ(0, TimedCount(buttons[i]));
            EXPECT_EQ(buttons[i]->NormalBmp, buttons[i]->Bmp);
        }
    }
    EXPECT_EQ(3, KGlob.NumPlayers);
    for (int i = 0; i < 6; ++i) {
        // The slot is emptied before the delete so the screen singleton does not hold a pointer to
        // a dead button.
        games->PlayerButtons[i] = nullptr;
        delete buttons[i];
    }
}

TEST_F(Buttons, GameButtonSelectsOnceThenOnlyFlashesItsMark)
{
    GameMenuScreen* games = GameMenuScreen::GetInstance();
    Bitmap* bkg = Picture(124, 70);
    Bitmap* sel = Picture(124, 70, 0xF800);
    GameMenuButton* game = new GameMenuButton(2, Picture(124, 70), bkg, sel);
    game->SetGameID(5);
    ASSERT_NE(nullptr, game->Members);
    EXPECT_EQ(nullptr, game->HiliteBmp); // a click background, so no generated flash
    // A non-zero start makes the reset to 0 on selecting a game visible.
    KGlob.HiScoreCategory = 3;
    fakeNow = 60000;
    game->SpriteClick();
    EXPECT_EQ(5, MenuClass::GetInstance()->GetGameID());
    EXPECT_EQ(5, GameMenuButton::LastGameID);
    EXPECT_EQ(game, games->SelectedButton);
    EXPECT_EQ(sel, game->ClickBkgSprite->Bmp);
    EXPECT_EQ(0, KGlob.HiScoreCategory);
    EXPECT_EQ(65000u, games->ScoreTime);
    EXPECT_TRUE(Played("game", "0x0040"));

    // The same game again: the mark blinks off and comes back after 50 ms.
    MenuClass::GetInstance()->SetGameID(9);
    game->SpriteClick();
    EXPECT_EQ(bkg, game->ClickBkgSprite->Bmp);
    EXPECT_EQ(1, TimedCount(game->ClickBkgSprite));
    EXPECT_EQ(9, MenuClass::GetInstance()->GetGameID()); // not selected again
    // A repeated touch still sounds, so the count goes from one to two.
    EXPECT_EQ(2, SoundsPlayed("game"));

    // A touch made by program code is silent.
    GameMenuButton* other = new GameMenuButton(2, Picture(124, 70), bkg, sel);
    other->SetGameID(6);
    // Stands in for what ClickFirst does around its touch. The selection goes through as usual,
    // only the sound count stays at two.
    GameMenuButton::firstclick = 1;
    other->SpriteClick();
    GameMenuButton::firstclick = 0;
    EXPECT_EQ(6, MenuClass::GetInstance()->GetGameID());
    EXPECT_EQ(2, SoundsPlayed("game"));
    delete game;
    delete other;
}

// --- Dialogs ----------------------------------------------------------------------

int callbacks = 0;
void CountCallback()
{
    ++callbacks;
}

TEST_F(Buttons, CloseDialogDeletesOnceThenOnlySoundsAndCalls)
{
    callbacks = 0;
    ButtonGroup* dialog = new ButtonGroup(0, 0, 0, 640, 480, 0, 0, 0, 0);
    // A second pointer to the dialog, because the touch sets the test's own one to null.
    ButtonGroup* kept = dialog;
    // The button gets the address of the dialog pointer so that it can clear it. Without a
    // picture, its size comes from the 640 x 480 arguments.
    CloseDialogButton* close = new CloseDialogButton(&dialog, true, false, nullptr, 640, 480, CountCallback);
    EXPECT_EQ(640, static_cast<int>(close->W));
    EXPECT_EQ(480, static_cast<int>(close->H));
    close->SpriteClick();
    EXPECT_EQ(nullptr, dialog);
    // The touch marks the dialog for deletion and does not free it, so its flags can still be read
    // and the test deletes it below.
    EXPECT_TRUE(kept->Flags & SF_DELETE);
    EXPECT_EQ(1, callbacks);
    close->SpriteClick();
    EXPECT_EQ(nullptr, dialog);
    EXPECT_EQ(2, callbacks);
    EXPECT_EQ(2, SoundsPlayed("return"));
    delete kept;
    delete close;
}

TEST_F(Buttons, CloseDialogHidesOrClearsTheScreensDialogs)
{
    ButtonGroup* dialog = new ButtonGroup(0, 0, 0, 640, 480, 0, 0, 0, 0);
    CloseDialogButton hide(&dialog, false, false, nullptr, 640, 480, nullptr);
    hide.SpriteClick();
    ASSERT_NE(nullptr, dialog);
    // Hiding moves the dialog to x 60000 and leaves both the pointer and the object intact, so it
    // can be shown again.
    EXPECT_EQ(60000, static_cast<int>(dialog->X));
    EXPECT_FALSE(dialog->Flags & SF_DELETE);

    FakeScreen screen;
    MenuClass::GetInstance()->CurrentScreen = &screen;
    CloseDialogButton clear(&dialog, false, true, nullptr, 640, 480, nullptr);
    clear.SpriteClick();
    EXPECT_EQ(1, screen.Cleared);
    // The screen is a local variable; the menu singleton must let go of it before it goes out of
    // scope.
    MenuClass::GetInstance()->CurrentScreen = nullptr;
    delete dialog;
}

// --- Nesting guards ---------------------------------------------------------------

TEST_F(Buttons, BackButtonNestedTouchOnlyFlushesTheQueue)
{
    FakeScreen screen;
    BackToMenuButton* back = new BackToMenuButton(Picture(30, 30), nullptr);
    back->SetMenu(1);
    screen.Nested = back;
    MenuClass::GetInstance()->CurrentScreen = &screen;
    GameMenuScreen::GetInstance()->ResetPage = 0;
    // The touch calls ClearDialogs on the screen, which queues an event and touches the same
    // button again. The nested touch may flush the queue but must not sound or clear a second
    // time, so the counts below stay at one.
    back->SpriteClick();
    EXPECT_EQ(1, screen.Cleared);
    EXPECT_EQ(1, SoundsPlayed("return"));
    EXPECT_EQ(255, MenuClass::GetInstance()->GetGameID());
    EXPECT_EQ(1, GameMenuScreen::GetInstance()->ResetPage);
    // Menu 1 goes back without changing screens; menu 0, tried at the end, makes the main menu
    // pending.
    EXPECT_EQ(nullptr, MenuClass::GetInstance()->PendingScreen);
    EXPECT_TRUE(screen.QueueEmptyAfterNested); // the nested call still flushed

    // A new touch after the first has ended is handled again.
    screen.Nested = nullptr;
    back->SpriteClick();
    EXPECT_EQ(2, screen.Cleared);
    MenuClass::GetInstance()->CurrentScreen = nullptr;

    back->SetMenu(0);
    back->SpriteClick();
    EXPECT_EQ(MainMenuScreen::GetInstance(), MenuClass::GetInstance()->PendingScreen);
    delete back;
}

TEST_F(Buttons, PreviewButtonIgnoresANestedTouchAndPushesThePulse)
{
    GameMenuScreen* games = GameMenuScreen::GetInstance();
    PreviewButton* preview = new PreviewButton(OwnedPicture(40, 30), OwnedPicture(40, 30));
    EXPECT_EQ(0, preview->OwnsHilite);
    games->PreviewBtn = preview;
    ReentrantSprite* again = new ReentrantSprite(preview);
    again->Armed = true;
    fakeNow = 70000;
    // Touching the preview button redraws it, the redraw draws the armed sprite, and that sprite
    // touches the button again. A single "click" in the log shows that the inner touch was
    // dropped.
    preview->SpriteClick();
    EXPECT_EQ(1, SoundsPlayed("click"));
    EXPECT_EQ(70000u + 2000u, games->PulseTime);
    // The second touch arrived while the first was running (through the
    // redraw of the preview button) and was dropped.
    EXPECT_EQ(1, again->Reentered);

    // The sprite is no longer armed, so this is a plain touch. It proves the guard was lifted
    // after the first one.
    fakeNow = 90000;
    preview->SpriteClick();
    EXPECT_EQ(2, SoundsPlayed("click"));
    EXPECT_EQ(90000u + 2000u, games->PulseTime);
    games->PreviewBtn = nullptr;
    delete again;
    delete preview; // deletes both pictures
}

TEST_F(Buttons, PreviewResetStateShowsTheMatchingPicture)
{
    PreviewButton* preview = new PreviewButton(OwnedPicture(40, 30), OwnedPicture(40, 30));
    preview->ResetState(false);
    // 255 goes with the highlight picture and 0 with the normal one; the argument true selects the
    // normal state.
    EXPECT_EQ(255, preview->State);
    EXPECT_EQ(preview->HiliteBmp, preview->Bmp);
    preview->ResetState(true);
    EXPECT_EQ(0, preview->State);
    EXPECT_EQ(preview->NormalBmp, preview->Bmp);
    delete preview;
}

// --- Requests of the simple buttons ----------------------------------------------

TEST_F(Buttons, RequestButtonsSetTheirFlags)
{
    MenuClass* menu = MenuClass::GetInstance();
    CreditsMenuButton credits(Picture(30, 30), nullptr);
    credits.SpriteClick();
    EXPECT_TRUE(menu->TestFlag(MF_CREDITS_SCREEN));

    AdvertButton adverts(Picture(30, 30), nullptr);
    Sprite::ClicksEnabled = 1;
    adverts.SpriteClick();
    EXPECT_TRUE(menu->TestFlag(MF_ADVERTS));
    EXPECT_EQ(0, Sprite::ClicksEnabled);

    // In the order of the jukebox array below: the three buttons share one flag and are told apart
    // by NumPlayers alone.
    const uint8_t players[] = {1, 2, 3};
    MelovendraStdButton std(Picture(30, 30), nullptr);
    MelovendraTopButton top(Picture(30, 30), nullptr);
    MelovendraNewButton fresh(Picture(30, 30), nullptr);
    MenuButton* jukebox[] = {&std, &top, &fresh};
    for (int i = 0; i < 3; ++i) {
        // Cleared each round, or the flag set by the first button would hide a later one that sets
        // nothing.
        menu->ClearFlag(MF_JUKEBOX);
        jukebox[i]->SpriteClick();
        EXPECT_TRUE(menu->TestFlag(MF_JUKEBOX));
        EXPECT_EQ(players[i], KGlob.NumPlayers);
    }

    GotoGameMenuButton jump(Picture(30, 30), nullptr);
    jump.SetGameID(42);
    Sprite::ClicksEnabled = 1;
    jump.SpriteClick();
    EXPECT_EQ(0, Sprite::ClicksEnabled);
    // The button leaves the wanted game in CatGame and raises a flag, with touches off until
    // someone deals with the request.
    EXPECT_EQ(42, menu->CatGame);
    EXPECT_TRUE(menu->TestFlag(MF_FIND_CAT_GAME));
}

TEST_F(Buttons, JukeboxBarChangeSwapsPictureCaptionAndPlace)
{
    MelovendraTopButton* top = new MelovendraTopButton(Picture(80, 90), nullptr);
    top->AddText(new Sprite(OwnedPicture(75, 25), 0), 3, 55, 5);
    Sprite* oldCaption = top->TextSprite;
    Bitmap* other = Picture(80, 90, 0x07E0);
    char label[] = "Top Songs";
    testing::internal::CaptureStderr(); // no text engine here: a blank caption
    // The second argument is whether the button can be touched and the third its new x; 0 and 452
    // here, 1 and 80 in the later call.
    top->Change(other, 0, 452, label);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(other, top->Bmp);
    EXPECT_FALSE(top->Flags & SF_CLICKABLE);
    EXPECT_EQ(452, static_cast<int>(top->X));
    ASSERT_NE(nullptr, top->TextSprite);
    EXPECT_NE(oldCaption, top->TextSprite);
    EXPECT_EQ(1, top->Members->Count());
    // The new caption takes over the old one's y of 55, as Change is given no position for it.
    EXPECT_EQ(55, static_cast<int>(top->TextSprite->Y));
    top->Change(other, 1, 80, label);
    EXPECT_TRUE(top->Flags & SF_CLICKABLE);
    delete top; // the caption's picture goes with it
}

TEST_F(Buttons, ScrollButtonsReachTheCurrentScreen)
{
    FakeScreen screen;
    ScrollUpButton up;
    ScrollDownButton down;
    // The repeat flag is set by the button's constructor, as neither it nor a size is passed in.
    EXPECT_TRUE(up.Flags & SF_REPEAT);
    EXPECT_EQ(50, static_cast<int>(up.W));
    up.SpriteClick(); // no screen: nothing happens
    MenuClass::GetInstance()->CurrentScreen = &screen;
    up.SpriteClick();
    down.SpriteClick();
    down.SpriteClick();
    EXPECT_EQ(1, screen.Ups);
    EXPECT_EQ(2, screen.Downs);
    MenuClass::GetInstance()->CurrentScreen = nullptr;
}

} // namespace
