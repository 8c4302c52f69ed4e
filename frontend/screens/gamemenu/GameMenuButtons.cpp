// The game menu's buttons. A game button shows its game, the players
// buttons ask the menu controller for the start.
#include "GameMenuButtons.h"

#include <cstdint>

#include "BaseScreen.h"
#include "Bitmap.h"
#include "Categories.h"
#include "GameMenuScreen.h"
#include "ControllerRole.h"
#include "MenuDefs.h"
#include "TouchInput.h"
#include "World.h"
#include "audiokit.h"
#include "kglob.h"

using namespace MenuButtonParts;

namespace {

// The game menu keeps its pulse and quiz-table times on the world clock,
// which its Idle compares them with; the buttons set them the same way.
constexpr uint32_t kPulsePauseMs = 2000;
constexpr uint32_t kQuizTableMs = 5000;

} // namespace

// --- Game menu buttons ----------------------------------------------------

uint8_t GameMenuButton::LastGameID = NO_GAME;

GameMenuButton::GameMenuButton(unsigned char category, Bitmap* normal, Bitmap* clickBkg, Bitmap* clickBkgHilite)
    : MenuButton(normal, nullptr, clickBkg, clickBkgHilite), Category(category), GameID(NO_GAME)
{
    if (!Members) Members = new List();
}

// Three cases: the page turn, a second touch of the game already shown, which just blinks the
// button and lays the players buttons out again, and a new game, which replaces logo, scores and
// players buttons.
int GameMenuButton::SpriteClick()
{
    GameMenuScreen* games = GameMenuScreen::GetInstance();
    KGlob.HiScoreCategory = 0;
    games->ScoreTime = WorldClock() + kQuizTableMs;
    if (GameID == NO_GAME) {
        // The page-turn button.
        games->NextPage(Category);
        // Set after NextPage, whose ClickFirst may have selected a game; the next touch of that
        // game then counts as new.
        LastGameID = NO_GAME;
        return 1;
    }
    if (!firstclick) PlayPreWave("game", kFlagsPlain);
    if (GameID == LastGameID) {
        if (ClickBkgSprite) {
            // Plain now and highlighted 50 later, so that a repeated touch is seen to be taken.
            ClickBkgSprite->SetBmp(ClickBkgBmp, 0);
            ClickBkgSprite->SetBmp(ClickBkgHiliteBmp, 50);
        }
        games->RefreshNumPlayers();
    } else {
        games->StopPreview(true);
        if (!firstclick) games->UnHiliteButtons(0);
        if (ClickBkgSprite) ClickBkgSprite->SetBmp(ClickBkgHiliteBmp, 0);
        games->ShowGameLogo(this);
        games->RefreshNumPlayers();
        Controller()->SetGameID(GameID);
        if (games->MasterSprite) games->MasterSprite->SetCord(347, 26, 2000, 0);
        games->CreateHighScores(GameID, 306, 119);
        // RefreshNumPlayers reads the game from the controller, so it is this call, after
        // SetGameID, that lays out the buttons for the new game.
        games->RefreshNumPlayers();
    }
    LastGameID = GameID;
    return 1;
}

PreviewButton::PreviewButton(Bitmap* off, Bitmap* on) : MenuButton(off, on, nullptr, nullptr), State(0)
{
}

// The members are cleared before the pictures go, so the button never points at a deleted one. A
// picture used for both states is deleted once.
PreviewButton::~PreviewButton()
{
    Bitmap* off = NormalBmp;
    Bitmap* on = HiliteBmp;
    Bmp = nullptr;
    NormalBmp = HiliteBmp = nullptr;
    DeletePicture(off);
    if (on != off) DeletePicture(on);
}

int PreviewButton::SpriteClick()
{
    // A touch that arrives while this one is still being handled is swallowed; the flag is shared
    // by all preview buttons.
    static int running = 0;
    if (running) return 1;
    ++running;
    GameMenuScreen* games = GameMenuScreen::GetInstance();
    State = State ? 0 : 255;
    PlayPreWave("click", kFlagsButton);
    if (State) {
        SetBmp(HiliteBmp, 0);
        // StartPreview ends in StopPreview, which sets this button back to off through ResetState.
        games->StartPreview(true);
    } else {
        SetBmp(NormalBmp, 0);
        games->StopPreview(true);
    }
    games->PulseTime = WorldClock() + kPulsePauseMs;
    --running;
    return 1;
}

// Sets state and picture without starting or stopping anything: StopPreview calls it, and calling
// back from here would recurse.
void PreviewButton::ResetState(bool off)
{
    if (off) {
        State = 0;
        SetBmp(NormalBmp, 0);
    } else {
        State = 255;
        SetBmp(HiliteBmp, 0);
    }
    if (KGlob.World) KGlob.World->ShowAll();
}

InfoButton::InfoButton(Bitmap* a) : MenuButton(a, nullptr, nullptr, nullptr)
{
}

InfoButton::~InfoButton()
{
    if (Bmp == NormalBmp) Bmp = nullptr;
    DeletePicture(NormalBmp);
    NormalBmp = nullptr;
}

int InfoButton::SpriteClick()
{
    Flash(this);
    PlayPreWave("info", kFlagsButton);
    GameMenuScreen::GetInstance()->InfoPopUp();
    return 1;
}

// The button puts itself on the world's screen list, hidden, rather than into a group;
// NumPlayerSelect brings it on screen.
NumPlayerButton::NumPlayerButton(Bitmap* normal, Bitmap* pressed, int value)
    : MenuButton(normal, nullptr, nullptr, nullptr), Value(value), PressedBmp(pressed)
{
    SetCord(SPRITE_HIDDEN_X, 0, 0, 0);
    WorldClass* w = KGlob.World;
    if (w && w->ScreenList) LinkIntoList(w->ScreenList, AsGroup(this), 1);
}

NumPlayerButton::~NumPlayerButton()
{
    Bmp = nullptr;
    DeletePicture(NormalBmp);
    NormalBmp = nullptr;
    if (Value <= PLAYERS_MOST) DeletePicture(PressedBmp);
    PressedBmp = nullptr;
}

// Starts nothing itself: it quiets the other players buttons, then leaves a flag on the controller
// that says which kind of start was asked for.
int NumPlayerButton::SpriteClick()
{
    Flash(this);
    if (KGlob.World) KGlob.World->ShowAll();
    KGlob.System.Delay(80);

    GameMenuScreen* games = GameMenuScreen::GetInstance();
    // The button for n players sits in slot n - 1, so a touch on 2 leaves slot 1 alone.
    for (int i = 0; i <= GameMenuScreen::CHALLENGE_BUTTON; ++i) {
        NumPlayerButton* other = games->PlayerButtons[i];
        if (!other || i == Value - 1) continue;
        // The pulse queues highlights ahead of time; without clearing them a button could light up
        // again after UnHilite.
        if (other->TimedEvents) other->TimedEvents->Clear(LIST_DELETE_ENGINE);
        other->UnHilite();
    }
    games->PulseTime = WorldClock() + kPulsePauseMs;
    // The pulse stays off until BuildScreen turns it on for the next visit.
    games->PulseOn = 0;

    ControllerRole* menu = Controller();
    if (Value == PLAYERS_TOURNAMENT) {
        Sprite::ClicksEnabled = 0;
        menu->SetFlag(MF_TOURN_GAME);
        PlayPreWave("players", kFlagsPlain);
    } else if (Value == PLAYERS_CHALLENGE) {
        Sprite::ClicksEnabled = 0;
        PlayPreWave("players", kFlagsPlain);
        menu->SetFlag(MF_LINK_CHALLENGE);
    } else {
        // The main loop plays "players" once it accepts the start.
        KGlob.NumPlayers = static_cast<uint8_t>(Value);
        menu->SetFlag(MF_START_GAME);
    }

    if (PressedBmp) {
        SetBmp(PressedBmp, 0);
        SetBmp(NormalBmp, 90);
    }
    return 1;
}
