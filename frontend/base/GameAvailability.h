// Whether a game may be offered to a player and started. Every screen that
// lists a game for play (the game menu, the network games menu, the
// tournament pop-up, a challenge heard from another machine) and the main
// loop's start of a game ask this one question, so that a game switched off
// is neither shown nor played, whatever the credits or free play say.
#pragma once

// True for a loaded game that is enabled (its status in the settings image
// is not 0) and has a price: a game nobody would pay for is switched off
// where prices are applied, and stays off until the operator turns it on.
bool GameAvailable(unsigned char game);

// Games priced at 0 credits are switched off in the settings image (and the
// image marked for saving); run wherever prices are applied.
void DisableUnpricedGames();
