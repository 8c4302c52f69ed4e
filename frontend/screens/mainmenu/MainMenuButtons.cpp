// The main menu's buttons. They open the main menu's pop-ups, or ask the
// menu controller for a screen, a category jump or the advert show.
#include "MainMenuButtons.h"

#include <cstdint>

#include "MainMenuScreen.h"
#include "ControllerRole.h"
#include "MenuDefs.h"
#include "NVRAMImage.h"
#include "ScreenRegistry.h"
#include "TextBitmaps.h"
#include "World.h"
#include "audiokit.h"
#include "kglob.h"

using namespace MenuButtonParts;

// --- Main menu buttons ----------------------------------------------------

MainMenuButton::MainMenuButton(Bitmap* a) : MenuButton(a, nullptr, nullptr, nullptr), Category(0)
{
}

MainMenuButton::~MainMenuButton()
{
    // Bmp may point to the picture deleted next. It is cleared first, so the base destructors,
    // which run after this one, find no pointer to freed memory.
    if (Bmp == NormalBmp) Bmp = nullptr;
    DeletePicture(NormalBmp);
    NormalBmp = nullptr;
}

// A category below NUM_CATEGORIES is set in the game list before the screen changes, so the list
// comes up on it. Any other value opens the game menu without choosing a category.
int MainMenuButton::SpriteClick()
{
    Flash(this);
    BaseScreen* games = ScreenOf(SCREENTYPE_GAME_MENU);
    if (Category < NUM_CATEGORIES) {
        PlayPreWave("category", kFlagsPlain);
        // The cast gives null if the game menu is missing or is no GameListRole; the category is
        // then skipped.
        if (auto* list = dynamic_cast<GameListRole*>(games)) list->ShowCategory(Category);
    }
    Controller()->ChangeScreens(games);
    return 1;
}

OptionsButton::OptionsButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr), LabelBmp(nullptr)
{
}

int OptionsButton::SpriteClick()
{
    Flash(this);
    MainMenuScreen::GetInstance()->OptionsPopUp();
    return 1;
}

QuickopButton::QuickopButton(int digit, Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr), Digit(digit)
{
}

int QuickopButton::SpriteClick()
{
    Flash(this);
    PlayPreWave("butpush", kFlagsButton);
    MainMenuScreen::GetInstance()->CheckQuickop(Digit);
    return 1;
}

QuickopMenuButton::QuickopMenuButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr)
{
}

int QuickopMenuButton::SpriteClick()
{
    Flash(this);
    MainMenuScreen::GetInstance()->QuickopPopUp();
    return 1;
}

CreditsMenuButton::CreditsMenuButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr)
{
}

// Opens nothing itself: the flag leaves the credits screen to the controller.
int CreditsMenuButton::SpriteClick()
{
    Flash(this);
    DisableAllClicks(0);
    EnableAllClicks(200);
    Controller()->SetFlag(MF_CREDITS_SCREEN);
    return 1;
}

PriceButton::PriceButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr)
{
}

// Shares one pop-up with PricePgUpButton; the argument alone, true here and false there, tells
// PricePopUp which button asked. The high-score pair below works the same way.
int PriceButton::SpriteClick()
{
    Flash(this);
    MainMenuScreen::GetInstance()->PricePopUp(true);
    return 1;
}

PricePgUpButton::PricePgUpButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr)
{
    // Adds to the size the base constructor has set: 60 by 30 becomes 80 by 40.
    SetSize(static_cast<int>(W) + 20, static_cast<int>(H) + 10);
}

int PricePgUpButton::SpriteClick()
{
    Flash(this);
    MainMenuScreen::GetInstance()->PricePopUp(false);
    return 1;
}

HighScoreButton::HighScoreButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr)
{
    SetSize(static_cast<int>(W) + 20, static_cast<int>(H) + 10);
}

int HighScoreButton::SpriteClick()
{
    Flash(this);
    MainMenuScreen::GetInstance()->HighScorePopUp(true);
    return 1;
}

HighScorePgUpButton::HighScorePgUpButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr)
{
    SetSize(static_cast<int>(W) + 20, static_cast<int>(H) + 10);
}

int HighScorePgUpButton::SpriteClick()
{
    Flash(this);
    MainMenuScreen::GetInstance()->HighScorePopUp(false);
    return 1;
}

SelLanguageButton::SelLanguageButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr)
{
}

SelLanguageButton::~SelLanguageButton()
{
    if (Bmp == NormalBmp) Bmp = nullptr;
    DeletePicture(NormalBmp);
    NormalBmp = nullptr;
}

int SelLanguageButton::SpriteClick()
{
    Flash(this);
    MainMenuScreen::GetInstance()->LanguagePopUp();
    return 1;
}

// One picture serves as both the normal and the lit one, so the destructor deletes it once and
// clears both pointers.
LanguageButton::LanguageButton(unsigned long language, Bitmap* a)
    : MenuButton(a, a, nullptr, nullptr), Language(static_cast<uint32_t>(language))
{
}

LanguageButton::~LanguageButton()
{
    if (Bmp == NormalBmp) Bmp = nullptr;
    DeletePicture(NormalBmp);
    NormalBmp = nullptr;
    HiliteBmp = nullptr;
}

// The order matters: the choice is marked on screen, stored and saved, the pop-up closed, and only
// then is the controller told to change the language, so it finds the new one in NVRAMData.
// Nothing of this button is used once ClearDialogs has been called.
int LanguageButton::SpriteClick()
{
    MainMenuScreen* menu = MainMenuScreen::GetInstance();
    Sprite* marker = menu->LanguageHilite;
    if (marker) {
        // One drawn frame of the marker over the chosen flag.
        marker->Enable(0);
        menu->MarkLanguage(this);
        // Draws at once. The marker is disabled on the next line, so without this it would never
        // be seen.
        if (KGlob.World) KGlob.World->ShowAll();
        marker->Disable(0, false);
    }
    NVRAMData.CurrentLanguage = Language;
    PutNVRAM();
    PlayPreWave("flag", kFlagsButton);
    menu->ClearDialogs();
    Controller()->ChangeLanguage();
    return 1;
}

AdvertButton::AdvertButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr)
{
}

int AdvertButton::SpriteClick()
{
    Flash(this);
    PlayPreWave("butpush", kFlagsButton);
    // Clicks stay off when this returns; nothing in this class turns them on again.
    Sprite::ClicksEnabled = 0;
    Controller()->SetFlag(MF_ADVERTS);
    return 1;
}

GotoGameMenuButton::GotoGameMenuButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr), Game(NO_GAME)
{
    // Game stays NO_GAME until SetGameID is called, and a click hands on whatever it holds,
    // without a check.
    Flags |= SF_CLICKABLE;
}

int GotoGameMenuButton::SpriteClick()
{
    // Turned off before the flash and the sound, so a second touch meanwhile cannot ask for
    // another game.
    Sprite::ClicksEnabled = 0;
    Flash(this);
    PlayPreWave("butpush", kFlagsButton);
    Controller()->SetCatGame(Game);
    return 1;
}
