// Stand-ins for the running-tournament table and the sound service, until
// they are built. libralvo stands on its own: nothing here reaches into the
// front end's objects.
#include "ServiceStateLinks.h"

#include "NVRAMImage.h"

// Will rebuild the running tournaments (NT_UpdateNTSetting) and return the
// rebuilt table's state; the front end's stand-in of that call does nothing.
unsigned char NT_UpdateNTSettingResult() { return 0; }

// Will ask the running-tournament table (NTournSupported(1)); with no table
// given, that question is the tournament option alone.
bool TournamentsSupported() { return NVRAMData.Options[OptTournament] != 0; }

// Will play through the toolkit's sound service.
void PlayServiceSound(const char*, int) {}
