#include "KGSound.h"

#include <cstdio>
#include <cstring>

#include "audiokit.h"
#include "kglob.h"
#include "MachineRoot.h"

namespace {
// Every play request carries this bit.
constexpr unsigned short KG_PLAY = 0x40;
// How much of FileLoc a sound call keeps and puts back.
constexpr size_t KG_KEPT_LOCATION = 255;
} // namespace

void KG_PlayWAV(char* folder, char* name)
{
    char kept[KG_KEPT_LOCATION + 1];
    std::strncpy(kept, FileLoc, KG_KEPT_LOCATION);
    kept[KG_KEPT_LOCATION] = 0;
    const std::string base = MachinePath(KG_GAMEGRAPHICS);
    std::snprintf(FileLoc, FILE_LOC_SIZE, "%s/%s/", base.c_str(), folder ? folder : "");
    PlayWave(name, KG_PLAY);
    std::snprintf(FileLoc, FILE_LOC_SIZE, "%s", kept);
}

void KG_PlayPreWAV(char* name)
{
    PlayPreWave(name, KG_PLAY);
}
