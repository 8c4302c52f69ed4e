#include "ScreenButtons.h"

#include "Bitmap.h"
#include "ControllerRole.h"
#include "MenuDefs.h"
#include "ScreenRegistry.h"
#include "TouchInput.h"
#include "TournamentLink.h"
#include "audiokit.h"

using namespace MenuButtonParts;

BackToMenuButton::BackToMenuButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr), Menu(0)
{
}

int BackToMenuButton::SpriteClick()
{
    static int running = 0;
    if (!running) {
        ++running;
        Flash(this);
        PlayPreWave("return", kFlagsPlain);
        if (OnTournamentScreen()) Controller()->LeaveTournamentScreens();
        ControllerRole* menu = Controller();
        menu->SetGameID(255);
        if (Menu == 0)
            menu->ChangeScreens(ScreenOf(SCREENTYPE_MAIN_MENU));
        else if (menu->CurrentScreen)
            menu->CurrentScreen->ClearDialogs();
        if (GameListRole* games = ScreenAs<GameListRole>(SCREENTYPE_GAME_MENU)) games->ResetPageOnBuild(true);
        --running;
    }
    // Touches made while the screen changes must not reach the next one.
    QueFlush();
    return 1;
}

OrvelInfoButton::OrvelInfoButton() : MenuButton(nullptr, nullptr, nullptr, nullptr)
{
    SetSize(62, 55);
    Flags |= SF_CLICKABLE;
}

int OrvelInfoButton::SpriteClick()
{
    if (HomeScreenRole* home = ScreenAs<HomeScreenRole>(SCREENTYPE_MAIN_MENU)) home->OrvelInfoPopUp();
    return 1;
}

namespace {

constexpr uint16_t kClick = kFlagsButton;

// The doors have no lit picture: a touch darkens the door's own picture (each
// door owns it, and its screen makes its doors anew at each build), so the
// press shows at once, even while the tournament menu waits for what the
// start put off.
void ShowPressed(Sprite* door)
{
    for (Bitmap* b = door->Bmp; b != nullptr; b = b->NextFrame) b->SetEffect(BME_DARKEN);
    door->Flags |= SF_DIRTY;
}

} // namespace

RALVOButton::RALVOButton(Bitmap* picture) : MenuButton(picture, nullptr, nullptr, nullptr)
{
}

int RALVOButton::SpriteClick()
{
    ShowPressed(this);
    PlayPreWave("category", kClick);
    Controller()->ChangeScreens(ScreenOf(SCREENTYPE_TOURN_MENU));
    return 1;
}

RALVORankingButton::RALVORankingButton(Bitmap* picture) : MenuButton(picture, nullptr, nullptr, nullptr)
{
}

int RALVORankingButton::SpriteClick()
{
    ShowPressed(this);
    PlayPreWave("category", kClick);
    Controller()->ChangeScreens(ScreenOf(SCREENTYPE_TOURN_MENU));
    if (TournamentMenuRole* menu = ScreenAs<TournamentMenuRole>(SCREENTYPE_TOURN_MENU)) menu->RankingsPopUp(200);
    return 1;
}
