// Stand-ins for the running-tournament table and the sound service, until
// they are built.
#include "ServiceStateLinks.h"

#include "TournamentLink.h"

// Will return the rebuilt running table's state.
unsigned char NT_UpdateNTSettingResult()
{
    NT_UpdateNTSetting();
    return 0;
}

// Will play through the toolkit's sound service.
void PlayServiceSound(const char*, int) {}
