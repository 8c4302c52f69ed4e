// Any byte string as a game list: the parser must stay inside its records.
#include <allegro.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "CoreGlobals.h"
#include "GameListReader.h"
#include "kglob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    testsupport::ResetCoreGlobals();
    PACKFILE* f = OpenMemoryPackfile(data, size);
    if (!f) return 0;
    ReadGameList(f, -1);
    pack_fclose(f);
    if (KGlob.GameCount > GAME_TABLE_ROOM) __builtin_trap();
    for (int g = 0; g < KGlob.GameCount; g++)
        if (strnlen(KGlob.Games[g].Title, sizeof KGlob.Games[g].Title) == sizeof KGlob.Games[g].Title) __builtin_trap();
    // Re-read one line into the loaded records.
    f = OpenMemoryPackfile(data, size);
    if (f) {
        ReadGameList(f, static_cast<signed char>(size % GAME_LIST_LINES));
        pack_fclose(f);
    }
    return 0;
}
