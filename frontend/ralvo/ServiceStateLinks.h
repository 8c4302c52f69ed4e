// What the tournament session needs of the running-tournament table and of
// the front end's sounds, through small named calls.
#pragma once

// Rebuilds the running tournaments after a call; its result is the idle
// call's result.
unsigned char NT_UpdateNTSettingResult();
// Whether the machine takes part in tournaments at all.
bool TournamentsSupported();
// Plays a preloaded sound with the given flags.
void PlayServiceSound(const char* name, int flags);
