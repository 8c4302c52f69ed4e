// The front end's button family: the picture button base, button groups with
// their row and column layout, and the buttons of the main and game menus.
#include "MenuButtons.h"

#include <cstdint>

#include "BaseScreen.h"
#include "Bitmap.h"
#include "GameMenuScreen.h"
#include "MainMenuScreen.h"
#include "MenuClass.h"
#include "MenuDefs.h"
#include "NVRAMImage.h"
#include "TextBitmaps.h"
#include "TouchInput.h"
#include "World.h"
#include "audiokit.h"
#include "kglob.h"

namespace {

constexpr uint16_t kFlagsPlain = 64;
constexpr uint16_t kFlagsButton = 1088;
constexpr int kFlashMs = 200;
// The game menu keeps its pulse and quiz-table times on the world clock,
// which its Idle compares them with; the buttons set them the same way.
constexpr uint32_t kPulsePauseMs = 2000;
constexpr uint32_t kQuizTableMs = 5000;

Group* AsGroup(Sprite* s) { return static_cast<Group*>(s); }

// Pictures a button class deletes itself: the world may list them (LoadBmp),
// so they leave through the world when there is one.
void DeletePicture(Bitmap* b) {
    if (!b) return;
    if (KGlob.World)
        KGlob.World->DeleteBmp(b, 0);
    else
        delete b;
}

void Flash(MenuButton* b) { b->Hilite(kFlashMs, 0); }

// The tournament login time-out restarts and the tournament menu forgets the
// rankings it showed whenever a player leaves a tournament screen. Stand-in:
// the tournament player screens are not part of this build, so there is no
// login time and no rankings slot to reset yet.
void LeaveTournamentScreens() {}

bool OnTournamentScreen() {
    const unsigned char type = MenuClass::GetInstance()->GetScreenType();
    return type == SCREENTYPE_TOURN_LOGIN || type == SCREENTYPE_MODULE;
}

// Appends s at the back of a member list, creating the list when missing.
void AppendMember(List*& members, Sprite* s) {
    if (!members) members = new List();
    members->LinkInto(AsGroup(s), 2);
}

}  // namespace

// --- MenuButton -----------------------------------------------------------

MenuButton::MenuButton(Bitmap* normal, Bitmap* hilite, Bitmap* clickBkg, Bitmap* clickBkgHilite)
    : Sprite(normal, 0), ClickBkgSprite(nullptr), TextSprite(nullptr), NormalBmp(normal), HiliteBmp(hilite),
      ClickBkgBmp(clickBkg), ClickBkgHiliteBmp(clickBkgHilite), OwnsHilite(0) {
    Flags |= SF_CLICKABLE;
    if (!normal) return;
    Flags &= static_cast<uint16_t>(~SF_CENTRE);
    int w = normal->Width, h = normal->Height;
    SetSize(w, h);
    SetCord(0, 0, 10, 0);
    if (!hilite && !clickBkg) {
        if (KGlob.World) HiliteBmp = KGlob.World->CopyCompBitmap(normal, 450, 0, 0, 0, 450, 0, 0, 0, 450, 9999999);
        if (HiliteBmp) {
            OwnsHilite = 1;
            if (HiliteBmp->Width > w) w = HiliteBmp->Width;
            if (HiliteBmp->Height > h) h = HiliteBmp->Height;
            SetSize(w, h);
        }
    }
    if (clickBkg) {
        ClickBkgSprite = new Sprite(clickBkg, 0);
        AppendMember(Members, ClickBkgSprite);
        ClickBkgSprite->SetCord(0, 0, -10, 0);
        if (clickBkg->Width > w) w = clickBkg->Width;
        if (clickBkg->Height > h) h = clickBkg->Height;
        SetSize(w, h);
    }
}

MenuButton::~MenuButton() {
    // The caption sprite goes with the members; its rendering goes with it.
    if (TextSprite) TextSprite->Flags |= SF_OWNBMP;
    if (OwnsHilite && HiliteBmp) {
        if (Bmp == HiliteBmp) Bmp = NormalBmp;
        DeletePicture(HiliteBmp);
    }
    HiliteBmp = nullptr;
}

void MenuButton::Hilite(int duration, int delay) {
    if (!HiliteBmp) return;
    SetBmp(HiliteBmp, static_cast<unsigned long>(delay));
    SetBmp(NormalBmp, static_cast<unsigned long>(delay + duration));
}

void MenuButton::UnHilite() { SetBmp(NormalBmp, 0); }

void MenuButton::BkgHilite(int delay) {
    if (!ClickBkgHiliteBmp || !ClickBkgSprite) return;
    ClickBkgSprite->SetBmp(ClickBkgHiliteBmp, 0);
    ClickBkgSprite->SetBmp(ClickBkgBmp, static_cast<unsigned long>(delay));
}

void MenuButton::AddText(Sprite* text, int x, int y, int z) {
    TextSprite = text;
    if (!text) return;
    AppendMember(Members, text);
    text->SetCord(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0);
}

void MenuButton::ChangeText(Sprite* text, int x, int y, int z) {
    if (TextSprite) {
        TextSprite->Flags |= SF_OWNBMP;
        if (Members) Members->RemoveFrom(AsGroup(TextSprite));
        delete TextSprite;
        TextSprite = nullptr;
    }
    AddText(text, x, y, z);
}

// --- ClickButton ----------------------------------------------------------

ClickButton::ClickButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr) {}

int ClickButton::SpriteClick() {
    Flash(this);
    PlayPreWave("butpush", kFlagsButton);
    return 1;
}

// --- ButtonGroup ----------------------------------------------------------

ButtonGroup::ButtonGroup(int x, int y, int z, int w, int h, int xSpacing, int ySpacing, int startX, int startY)
    : Sprite(nullptr, SF_ONSCREEN), NextPage(nullptr), PageIndex(0), LastPage(1), YSpacing(ySpacing),
      XSpacing(xSpacing), NextY(startY), NextX(startX), StartY(startY), StartX(startX) {
    SetCord(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0);
    SetSize(w, h);
    if (!Members) Members = new List();
}

ButtonGroup::~ButtonGroup() {}

void ButtonGroup::AddElementAt(Sprite* s, int x, int y, int zOffset) {
    if (!s) return;
    AppendMember(Members, s);
    s->SetCord(static_cast<float>(x), static_cast<float>(y), Z + static_cast<float>(zOffset), 0);
}

void ButtonGroup::AddRowElement(Sprite* s, int zOffset) {
    if (!s) return;
    AddElementAt(s, NextX, NextY, zOffset);
    const int w = static_cast<int>(s->W);
    NextX += w + XSpacing;
    // The element just placed stands in for the next one; the right margin
    // equals StartX.
    if (StartX + NextX + w >= static_cast<int>(W)) {
        NextX = StartX;
        NextY += static_cast<int>(s->H) + YSpacing;
    }
}

void ButtonGroup::AddColElement(Sprite* s, int zOffset) {
    if (!s) return;
    AddElementAt(s, NextX, NextY, zOffset);
    const int h = static_cast<int>(s->H);
    NextY += h + YSpacing;
    if (StartY + NextY + h >= static_cast<int>(H)) {
        NextY = StartY;
        NextX += static_cast<int>(s->W) + XSpacing;
    }
}

void ButtonGroup::AddClickBackground(Sprite* s, int x, int y, int zOffset) {
    if (!s) return;
    AddElementAt(s, x, y, zOffset);
    s->Flags |= SF_CLICKABLE;
}

void ButtonGroup::AddBackground(Sprite* s, int x, int y) { AddElementAt(s, x, y, 5); }

void ButtonGroup::AddForeground(Sprite* s) { AddElementAt(s, 0, 0, 500); }

void ButtonGroup::SetNext(int x, int y) {
    NextX = x;
    NextY = y;
}

void ButtonGroup::SetXSpacing(int spacing) { XSpacing = spacing; }

void ButtonGroup::SetYSpacing(int spacing) { YSpacing = spacing; }

void ButtonGroup::UnHiliteDaughters(unsigned char delay) {
    if (!Members) return;
    List walk(Members);
    while (walk.Current) {
        Sprite* s = static_cast<Sprite*>(static_cast<Group*>(walk.Current));
        MenuButton* b = dynamic_cast<MenuButton*>(s);
        if (b && b->ClickBkgBmp && b->ClickBkgSprite) b->ClickBkgSprite->SetBmp(b->ClickBkgBmp, delay);
        walk.Advance(1);
    }
}

void ButtonGroup::ClickFirst() {
    if (!Members) return;
    MenuButton* first = nullptr;
    List walk(Members);
    while (walk.Current && !first) {
        Sprite* s = static_cast<Sprite*>(static_cast<Group*>(walk.Current));
        MenuButton* b = dynamic_cast<MenuButton*>(s);
        if (b && b->ClickBkgBmp) first = b;
        walk.Advance(1);
    }
    if (!first) return;
    GameMenuButton::firstclick = 1;
    first->SpriteClick();
    GameMenuButton::firstclick = 0;
}

// --- Main menu buttons ----------------------------------------------------

MainMenuButton::MainMenuButton(Bitmap* a) : MenuButton(a, nullptr, nullptr, nullptr), Category(0) {}

MainMenuButton::~MainMenuButton() {
    if (Bmp == NormalBmp) Bmp = nullptr;
    DeletePicture(NormalBmp);
    NormalBmp = nullptr;
}

int MainMenuButton::SpriteClick() {
    Flash(this);
    GameMenuScreen* games = GameMenuScreen::GetInstance();
    if (Category <= 11) {
        PlayPreWave("category", kFlagsPlain);
        games->Category = Category;
    }
    MenuClass::GetInstance()->ChangeScreens(games);
    return 1;
}

OrvelInfoButton::OrvelInfoButton() : MenuButton(nullptr, nullptr, nullptr, nullptr) {
    SetSize(62, 55);
    Flags |= SF_CLICKABLE;
}

int OrvelInfoButton::SpriteClick() {
    MainMenuScreen::GetInstance()->OrvelInfoPopUp();
    return 1;
}

OptionsButton::OptionsButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr), LabelBmp(nullptr) {}

int OptionsButton::SpriteClick() {
    Flash(this);
    MainMenuScreen::GetInstance()->OptionsPopUp();
    return 1;
}

QuickopButton::QuickopButton(int digit, Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr), Digit(digit) {}

int QuickopButton::SpriteClick() {
    Flash(this);
    PlayPreWave("butpush", kFlagsButton);
    MainMenuScreen::GetInstance()->CheckQuickop(Digit);
    return 1;
}

QuickopMenuButton::QuickopMenuButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr) {}

int QuickopMenuButton::SpriteClick() {
    Flash(this);
    MainMenuScreen::GetInstance()->QuickopPopUp();
    return 1;
}

CreditsMenuButton::CreditsMenuButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr) {}

int CreditsMenuButton::SpriteClick() {
    Flash(this);
    DisableAllClicks(0);
    EnableAllClicks(200);
    MenuClass::GetInstance()->SetFlag(MF_CREDITS_SCREEN);
    return 1;
}

PriceButton::PriceButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr) {}

int PriceButton::SpriteClick() {
    Flash(this);
    MainMenuScreen::GetInstance()->PricePopUp(true);
    return 1;
}

PricePgUpButton::PricePgUpButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr) {
    SetSize(static_cast<int>(W) + 20, static_cast<int>(H) + 10);
}

int PricePgUpButton::SpriteClick() {
    Flash(this);
    MainMenuScreen::GetInstance()->PricePopUp(false);
    return 1;
}

HighScoreButton::HighScoreButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr) {
    SetSize(static_cast<int>(W) + 20, static_cast<int>(H) + 10);
}

int HighScoreButton::SpriteClick() {
    Flash(this);
    MainMenuScreen::GetInstance()->HighScorePopUp(true);
    return 1;
}

HighScorePgUpButton::HighScorePgUpButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr) {
    SetSize(static_cast<int>(W) + 20, static_cast<int>(H) + 10);
}

int HighScorePgUpButton::SpriteClick() {
    Flash(this);
    MainMenuScreen::GetInstance()->HighScorePopUp(false);
    return 1;
}

SelLanguageButton::SelLanguageButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr) {}

SelLanguageButton::~SelLanguageButton() {
    if (Bmp == NormalBmp) Bmp = nullptr;
    DeletePicture(NormalBmp);
    NormalBmp = nullptr;
}

int SelLanguageButton::SpriteClick() {
    Flash(this);
    MainMenuScreen::GetInstance()->LanguagePopUp();
    return 1;
}

LanguageButton::LanguageButton(unsigned long language, Bitmap* a)
    : MenuButton(a, a, nullptr, nullptr), Language(static_cast<uint32_t>(language)) {}

LanguageButton::~LanguageButton() {
    if (Bmp == NormalBmp) Bmp = nullptr;
    DeletePicture(NormalBmp);
    NormalBmp = nullptr;
    HiliteBmp = nullptr;
}

int LanguageButton::SpriteClick() {
    MainMenuScreen* menu = MainMenuScreen::GetInstance();
    Sprite* marker = menu->LanguageHilite;
    if (marker) {
        // One drawn frame of the marker over the chosen flag.
        marker->Enable(0);
        marker->SetCord(X, Y, Z + 4000, 0);
        if (KGlob.World) KGlob.World->ShowAll();
        marker->Disable(0, false);
    }
    NVRAMData.CurrentLanguage = Language;
    PutNVRAM();
    PlayPreWave("flag", kFlagsButton);
    menu->ClearDialogs();
    MenuClass::GetInstance()->ChangeLanguage();
    return 1;
}

// --- Jukebox buttons ------------------------------------------------------

MelovendraStdButton::MelovendraStdButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr) {}

namespace {

void StartJukebox(MenuButton* b, uint8_t players) {
    Flash(b);
    PlayPreWave("category", kFlagsButton);
    MenuClass::GetInstance()->SetFlag(MF_JUKEBOX);
    // Left for the jukebox module the menu controller runs next.
    KGlob.NumPlayers = players;
}

}  // namespace

int MelovendraStdButton::SpriteClick() {
    StartJukebox(this, 1);
    return 1;
}

MelovendraTopButton::MelovendraTopButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr) {}

int MelovendraTopButton::SpriteClick() {
    StartJukebox(this, 2);
    return 1;
}

void MelovendraTopButton::Change(Bitmap* bmp, int clickable, int x, char* text) {
    SetBmp(bmp, 0);
    if (clickable)
        Flags |= SF_CLICKABLE;
    else
        Flags &= static_cast<uint16_t>(~SF_CLICKABLE);
    ChangeText(new Sprite(CreateText(text, 75, 25, true, true), 0), 3, 55, 5);
    X = static_cast<float>(x);
    Flags |= SF_DIRTY;
}

MelovendraNewButton::MelovendraNewButton(Bitmap* a, Bitmap* b) : MelovendraTopButton(a, b) {}

int MelovendraNewButton::SpriteClick() {
    StartJukebox(this, 3);
    return 1;
}

// --- Game menu buttons ----------------------------------------------------

uint8_t GameMenuButton::LastGameID = 255;
uint8_t GameMenuButton::firstclick = 0;

GameMenuButton::GameMenuButton(unsigned char category, Bitmap* normal, Bitmap* clickBkg, Bitmap* clickBkgHilite)
    : MenuButton(normal, nullptr, clickBkg, clickBkgHilite), Category(category), GameID(255) {
    if (!Members) Members = new List();
}

int GameMenuButton::SpriteClick() {
    GameMenuScreen* games = GameMenuScreen::GetInstance();
    KGlob.HiScoreCategory = 0;
    games->ScoreTime = WorldClock() + kQuizTableMs;
    if (GameID == 255) {
        // The page-turn button.
        games->NextPage(Category);
        LastGameID = 255;
        return 1;
    }
    if (!firstclick) PlayPreWave("game", kFlagsPlain);
    if (GameID == LastGameID) {
        if (ClickBkgSprite) {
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
        MenuClass::GetInstance()->SetGameID(GameID);
        if (games->MasterSprite) games->MasterSprite->SetCord(347, 26, 2000, 0);
        games->CreateHighScores(GameID, 306, 119);
        games->RefreshNumPlayers();
    }
    LastGameID = GameID;
    return 1;
}

PreviewButton::PreviewButton(Bitmap* off, Bitmap* on) : MenuButton(off, on, nullptr, nullptr), State(0) {}

PreviewButton::~PreviewButton() {
    Bitmap* off = NormalBmp;
    Bitmap* on = HiliteBmp;
    Bmp = nullptr;
    NormalBmp = HiliteBmp = nullptr;
    DeletePicture(off);
    if (on != off) DeletePicture(on);
}

int PreviewButton::SpriteClick() {
    static int running = 0;
    if (running) return 1;
    ++running;
    GameMenuScreen* games = GameMenuScreen::GetInstance();
    State = State ? 0 : 255;
    PlayPreWave("click", kFlagsButton);
    if (State) {
        SetBmp(HiliteBmp, 0);
        games->StartPreview(true);
    } else {
        SetBmp(NormalBmp, 0);
        games->StopPreview(true);
    }
    games->PulseTime = WorldClock() + kPulsePauseMs;
    --running;
    return 1;
}

void PreviewButton::ResetState(bool off) {
    if (off) {
        State = 0;
        SetBmp(NormalBmp, 0);
    } else {
        State = 255;
        SetBmp(HiliteBmp, 0);
    }
    if (KGlob.World) KGlob.World->ShowAll();
}

InfoButton::InfoButton(Bitmap* a) : MenuButton(a, nullptr, nullptr, nullptr) {}

InfoButton::~InfoButton() {
    if (Bmp == NormalBmp) Bmp = nullptr;
    DeletePicture(NormalBmp);
    NormalBmp = nullptr;
}

int InfoButton::SpriteClick() {
    Flash(this);
    PlayPreWave("info", kFlagsButton);
    GameMenuScreen::GetInstance()->InfoPopUp();
    return 1;
}

NumPlayerButton::NumPlayerButton(Bitmap* normal, Bitmap* pressed, int value)
    : MenuButton(normal, nullptr, nullptr, nullptr), Value(value), PressedBmp(pressed) {
    SetCord(SPRITE_HIDDEN_X, 0, 0, 0);
    WorldClass* w = KGlob.World;
    if (w && w->ScreenList) LinkIntoList(w->ScreenList, AsGroup(this), 1);
}

NumPlayerButton::~NumPlayerButton() {
    Bmp = nullptr;
    DeletePicture(NormalBmp);
    NormalBmp = nullptr;
    if (Value <= 4) DeletePicture(PressedBmp);
    PressedBmp = nullptr;
}

int NumPlayerButton::SpriteClick() {
    Flash(this);
    if (KGlob.World) KGlob.World->ShowAll();
    KGlob.System.Delay(80);

    GameMenuScreen* games = GameMenuScreen::GetInstance();
    for (int i = 0; i < 6; ++i) {
        NumPlayerButton* other = games->PlayerButtons[i];
        if (!other || i == Value - 1) continue;
        if (other->TimedEvents) other->TimedEvents->Clear(LIST_DELETE_ENGINE);
        other->UnHilite();
    }
    games->PulseTime = WorldClock() + kPulsePauseMs;
    games->PulseOn = 0;

    MenuClass* menu = MenuClass::GetInstance();
    if (Value == 255) {
        Sprite::ClicksEnabled = 0;
        menu->SetFlag(MF_TOURN_GAME);
        PlayPreWave("players", kFlagsPlain);
    } else if (Value == 254) {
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

BackToMenuButton::BackToMenuButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr), Menu(0) {}

int BackToMenuButton::SpriteClick() {
    static int running = 0;
    if (!running) {
        ++running;
        Flash(this);
        PlayPreWave("return", kFlagsPlain);
        if (OnTournamentScreen()) LeaveTournamentScreens();
        MenuClass* menu = MenuClass::GetInstance();
        menu->SetGameID(255);
        if (Menu == 0)
            menu->ChangeScreens(MainMenuScreen::GetInstance());
        else if (menu->CurrentScreen)
            menu->CurrentScreen->ClearDialogs();
        GameMenuScreen::GetInstance()->ResetPage = 1;
        --running;
    }
    // Touches made while the screen changes must not reach the next one.
    QueFlush();
    return 1;
}

CloseDialogButton::CloseDialogButton(ButtonGroup** dialog, bool deleteDialog, bool clearAll, Bitmap* bmp, int w,
                                     int h, void (*callback)())
    : MenuButton(bmp, nullptr, nullptr, nullptr), Dialog(dialog), ClearAll(clearAll ? 1 : 0),
      DeleteDialog(deleteDialog ? 1 : 0), Callback(callback) {
    if (!bmp) {
        SetSize(w, h);
        return;
    }
    // The close button does not flash.
    if (OwnsHilite && HiliteBmp) DeletePicture(HiliteBmp);
    HiliteBmp = nullptr;
    OwnsHilite = 0;
}

CloseDialogButton::~CloseDialogButton() {
    if (!NormalBmp) return;
    if (Bmp == NormalBmp) Bmp = nullptr;
    DeletePicture(NormalBmp);
    NormalBmp = nullptr;
}

int CloseDialogButton::SpriteClick() {
    PlayPreWave("return", kFlagsPlain);
    if (OnTournamentScreen()) LeaveTournamentScreens();
    if (DeleteDialog) {
        if (Dialog && *Dialog) {
            (*Dialog)->Flags |= SF_DELETE;
            *Dialog = nullptr;
        }
    } else if (ClearAll) {
        MenuClass* menu = MenuClass::GetInstance();
        if (menu->CurrentScreen) menu->CurrentScreen->ClearDialogs();
    } else if (Dialog && *Dialog) {
        (*Dialog)->SetCord(SPRITE_HIDDEN_X, 0, 0, 0);
    }
    if (Callback) Callback();
    return 1;
}

// --- Scrolling, adverts, game jumps ---------------------------------------

ScrollUpButton::ScrollUpButton() : MenuButton(nullptr, nullptr, nullptr, nullptr) {
    SetSize(50, 50);
    Flags |= SF_REPEAT;
}

int ScrollUpButton::SpriteClick() {
    MenuClass* menu = MenuClass::GetInstance();
    if (menu->CurrentScreen) menu->CurrentScreen->TextUp();
    return 1;
}

ScrollDownButton::ScrollDownButton() : MenuButton(nullptr, nullptr, nullptr, nullptr) {
    SetSize(50, 50);
    Flags |= SF_REPEAT;
}

int ScrollDownButton::SpriteClick() {
    MenuClass* menu = MenuClass::GetInstance();
    if (menu->CurrentScreen) menu->CurrentScreen->TextDown();
    return 1;
}

AdvertButton::AdvertButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr) {}

int AdvertButton::SpriteClick() {
    Flash(this);
    PlayPreWave("butpush", kFlagsButton);
    Sprite::ClicksEnabled = 0;
    MenuClass::GetInstance()->SetFlag(MF_ADVERTS);
    return 1;
}

GotoGameMenuButton::GotoGameMenuButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr), Game(255) {
    Flags |= SF_CLICKABLE;
}

int GotoGameMenuButton::SpriteClick() {
    Sprite::ClicksEnabled = 0;
    Flash(this);
    PlayPreWave("butpush", kFlagsButton);
    MenuClass::GetInstance()->SetCatGame(Game);
    return 1;
}
