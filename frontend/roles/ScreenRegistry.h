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
// What the controller and the game runs ask of a screen beyond the screen
// protocol goes through the roles of ScreenRoles.h, which a screen
// implements beside BaseScreen; ScreenAs gives null when the screen of that
// type does not play the role.
#pragma once
#include <string>

#include "BaseScreen.h"
#include "ScreenRoles.h"

class Sprite;

using ScreenInstanceFn = BaseScreen* (*)();
using ScreenReleaseFn = void (*)();

// False (and a message) when the type and part are taken already.
bool RegisterScreen(unsigned char type, ScreenInstanceFn instance, ScreenReleaseFn release, unsigned char part = 0);
BaseScreen* ScreenOf(unsigned char type, unsigned char part = 0);
// The screen ScreenOf has handed out under that type, or null: never makes
// one. For a question such as "is this screen shown?", which a screen not
// yet made answers no, without the cost of making it.
BaseScreen* ScreenIfMade(unsigned char type, unsigned char part = 0);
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

// Whether a registrar in source file `file` may take the registry key: the
// key stands in the table of screens (ScreenTable.h) and the file lies in
// that row's area. False with the reason otherwise.
bool ScreenClaimAllowed(unsigned char type, unsigned char part, const char* file, std::string* why);
// The registrar's work: the claim checked, then the screen registered. A
// refused claim or a key taken already stops the program as it starts, with
// the reason on standard error: a screen must never silently stand in
// another's place.
void ClaimScreenType(
    unsigned char type, unsigned char part, const char* file, ScreenInstanceFn instance, ScreenReleaseFn release);

// Registers screen class S (with static GetInstance and DeleteInstance) when
// the program starts; one static object of it sits in S's source file, under
// a key of the table of screens.
template <class S> struct ScreenRegistrar {
    explicit ScreenRegistrar(unsigned char type, unsigned char part = 0, const char* file = __builtin_FILE())
    {
        ClaimScreenType(
            type, part, file, []() -> BaseScreen* { return S::GetInstance(); }, &S::DeleteInstance);
    }
};
