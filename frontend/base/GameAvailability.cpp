#include "GameAvailability.h"

#include "NVRAMImage.h"
#include "kglob.h"

bool GameAvailable(unsigned char game)
{
    if (game >= LoadedGames() || game >= NVRAM_GAME_SLOTS) return false;
    // Free play charges nothing, but a game at price 0 is off all the same:
    // free play makes every game free, not every game available.
    return NVRAMData.Games[game].Status != 0 && KGlob.Games[game].Price != 0;
}

void DisableUnpricedGames()
{
    const int games = LoadedGames();
    for (int g = 0; g < games && g < NVRAM_GAME_SLOTS; ++g) {
        if (KGlob.Games[g].Price != 0 || NVRAMData.Games[g].Status == 0) continue;
        NVRAMData.Games[g].Status = 0;
        KGlob.NVRAMDirty = 1;
    }
}
