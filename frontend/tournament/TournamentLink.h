// What the front end calls of the tournament client: the running-tournament
// table and its play booking (NTRunning.h), and the two calls of the
// service connection made at start-up.
#pragma once
#include <cstdint>

#include "NTRunning.h"

unsigned char NT_Check_For_Missed_Connection(long t);
void NT_Translate_Init();

// What the controller asks of the tournament menu screen beyond the screen
// protocol (found through ScreenAs under SCREENTYPE_TOURN_MENU).
class TournamentMenuRole {
public:
    // The running-table slot (or the screen's copy of a listed tournament)
    // that the menu shows; null when none. Its Game is the game a tournament
    // play starts.
    virtual NT_GameSetting* CurrentEvent() = 0;
    virtual void SetCurrentEvent(NT_GameSetting* slot) = 0;
    // Renders the winners pictures of the four slots; true when one was written.
    virtual bool NT_WinnersIDLEScr(unsigned char group, unsigned char noShow) = 0;
    // Opens the rankings list after `delay` ms.
    virtual void RankingsPopUp(int delay) = 0;

protected:
    ~TournamentMenuRole() = default;
};

// What the main loop, the idle step and the buttons ask of the tournament
// login screen (found through ScreenAs under SCREENTYPE_TOURN_LOGIN).
class TournamentLoginRole {
public:
    // A key of an attached keyboard (upper-cased) or of an on-screen key.
    virtual void KeyHit(char key, bool automatic) = 0;
    // Forgets the remembered login (the player went idle).
    virtual void ResetLogin() = 0;
    // Keeps a remembered login for another 120 s (a player left a
    // tournament screen).
    virtual void RenewLogin() = 0;

protected:
    ~TournamentLoginRole() = default;
};
