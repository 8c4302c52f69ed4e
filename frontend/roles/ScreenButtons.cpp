/*
 * Carries out touches on the buttons that several screens share. A click goes either to
 * Controller() for a screen change or to a registered screen through its role. Where a button
 * flashes, lights up or sounds, that comes before the change. Each SpriteClick returns 1, even
 * when it found nothing to do.
 */
#include "ScreenButtons.h"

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
    // Shared by all buttons of this class: a click arriving while another is still being handled
    // skips the work and only flushes the queue.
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
    // No bitmap is given to take a size from, so the touch field gets its 62 by 55 pixels here.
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

} // namespace

RALVOButton::RALVOButton(Bitmap* picture) : MenuButton(picture, nullptr, nullptr, nullptr)
{
}

int RALVOButton::SpriteClick()
{
    Hilite(200, 0);
    PlayPreWave("category", kClick);
    Controller()->ChangeScreens(ScreenOf(SCREENTYPE_TOURN_MENU));
    return 1;
}

RALVORankingButton::RALVORankingButton(Bitmap* picture) : MenuButton(picture, nullptr, nullptr, nullptr)
{
}

int RALVORankingButton::SpriteClick()
{
    Hilite(200, 0);
    PlayPreWave("category", kClick);
    Controller()->ChangeScreens(ScreenOf(SCREENTYPE_TOURN_MENU));
    // Comes after the screen change, so the rankings open on the tournament menu; skipped when
    // that screen is absent or lacks the role.
    if (TournamentMenuRole* menu = ScreenAs<TournamentMenuRole>(SCREENTYPE_TOURN_MENU)) menu->RankingsPopUp(200);
    return 1;
}
