// The screen registry. Every full screen registers itself here under its
// screen type, from a static ScreenRegistrar in its own source file, and the
// controller reaches screens only through it: the controller never names a
// screen class, and a screen that is not part of the build is simply absent
// (ScreenOf answers null). Screens that share a type (the linked-play master
// and slave) register under their own part number.
//
// The registry holds no screen: ScreenOf creates the screen on first use
// (its GetInstance), ReleaseScreens deletes every one that exists. Entries
// are made during static initialisation and only read afterwards, so the
// network poll timer may look screens up beside the main loop.
//
// What the controller asks of a screen beyond the screen protocol goes
// through the roles below, which a screen implements beside BaseScreen;
// ScreenAs gives null when the screen of that type does not play the role.
#pragma once
#include "BaseScreen.h"

class Sprite;

using ScreenInstanceFn = BaseScreen* (*)();
using ScreenReleaseFn = void (*)();

// False (and a message) when the type and part are taken already.
bool RegisterScreen(unsigned char type, ScreenInstanceFn instance, ScreenReleaseFn release, unsigned char part = 0);
BaseScreen* ScreenOf(unsigned char type, unsigned char part = 0);
// Deletes every screen, in the order of their types.
void ReleaseScreens();

// The screen's role name in the program report ("mainmenu", "gamemenu",
// ...); null for a screen the registry does not hold.
const char* ScreenName(const BaseScreen* screen);
// A screen was just built: the report says "screen <name> stands" at the
// first frame after it that shows it whole (ScreenStandsCheck, called after
// each frame the loop plays). Tests and the demo's screenshot wait on that
// line instead of guessing from pixels. The main menu says it itself, once
// its title, buttons and side buttons are drawn and still, so that the line
// has one meaning: the start counters time the start by it.
void ScreenBuilt(const BaseScreen* screen);
void ScreenStandsCheck();

template <class Role> Role* ScreenAs(unsigned char type, unsigned char part = 0)
{
    return dynamic_cast<Role*>(ScreenOf(type, part));
}

// Registers screen class S (with static GetInstance and DeleteInstance) when
// the program starts; one static object of it sits in S's source file.
template <class S> struct ScreenRegistrar {
    explicit ScreenRegistrar(unsigned char type, unsigned char part = 0)
    {
        RegisterScreen(
            type, []() -> BaseScreen* { return S::GetInstance(); }, &S::DeleteInstance, part);
    }
};

// The home screen, which start-up shows first and every module run and idle
// period returns to: what the loop, the idle step and the network poll ask
// of it.
class HomeScreenRole {
public:
    // The category grid and side bars again (the adult-content availability
    // changed).
    virtual void RefreshCategories(bool show) = 0;
    // The linked-play category button; null when the screen has none.
    virtual Sprite* LinkedPlayButton() const = 0;
    // No advert to show: the advert button is disabled.
    virtual void DisableAdvertButton() = 0;
    // The screen's flag byte; 0x08 and 0x10 hold back challenges.
    virtual unsigned char GetFlags() const = 0;
    // The quick-menu lock-out ends on its own once its time is over, and
    // its alarm stops with it.
    virtual void EndQuickopLockout() = 0;
    // Closes the quick-menu code entry (the player went idle).
    virtual void QuickopPopDown() = 0;
    virtual void SetBotScrollText(const char* text) = 0;

protected:
    ~HomeScreenRole() = default;
};

// The game list of a category: what the screen change, the category-game
// jump and the linked-play check ask of it.
class GameListRole {
public:
    // Shows the first game of the category, as a touch on it would.
    virtual void ClickFirst() = 0;
    virtual void RefreshNumPlayers() = 0;
    // Makes the next build show `category` with `game` selected, on the
    // page that holds the game.
    virtual void OpenOnGame(unsigned char category, unsigned char game) = 0;
    // After that build: the selected game's touch again while program code
    // simulates the first click.
    virtual void RepeatFirstClick() = 0;

protected:
    ~GameListRole() = default;
};

// The network games menu: the category-game jump opens it on one of its
// games.
class NetGamesRole {
public:
    // Makes the next build select `game` (255: the first content game).
    virtual void OpenOnGame(unsigned char game) = 0;

protected:
    ~NetGamesRole() = default;
};
