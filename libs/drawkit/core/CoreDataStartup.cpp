// The data half of start-up: language substitutes, the game table and the
// settings image, re-initialised to factory defaults when it is new or of
// another layout. Start-up runs it between the load screen and the sounds;
// test hosts that need a machine's data without a display run it alone.
#include <cstdio>
#include <cstdlib>

#include "Categories.h"
#include "FactoryConfig.h"
#include "Languages.h"
#include "NTSysSetup.h"
#include "NVRAMImage.h"
#include "kglob.h"

bool LoadGameTableAndSettings()
{
    if (!NVRAMPreserved) NVRAMPreserved = static_cast<uint8_t*>(calloc(1, sizeof(NVRAMImage)));

    for (uint32_t& s : KGlob.SubstituteLanguage) s = 1;
    static const uint32_t kPairs[3][2] = {{0x20000, 16}, {0x200000, 8}, {0x400000, 32}};
    for (const auto& pair : kPairs) {
        KGlob.SubstituteLanguage[LangToInx(pair[0])] = pair[1];
        KGlob.SubstituteLanguage[LangToInx(pair[1])] = pair[0];
    }
    KGlob.FallbackLanguage = 1;

    LoadKorbaGlobals(-1);
    GetNVRAM();

    bool reinitialise = false;
    if (NVRAMData.Initialized == 0) {
        printf("\n\nTwo buton clear processed.\n\n");
        reinitialise = true;
        KGlob.CalibrateOnStart = 1;
        NTNVClear(1);
    }
    if (NVRAMData.LayoutVersion != NVRAM_LAYOUT_VERSION) {
        printf("\n\nNVRAM version mismatch.\n\n");
        // Settings of another layout are real settings: the operator may
        // still want what the re-initialisation does not carry over.
        if (NVRAMData.Initialized != 0) NVKeepOldLayoutCopy();
        reinitialise = true;
    }
    Menu_InitCatDefaults();
    if (reinitialise) {
        PreserveImportantVars(2);
        NVClear();
        PreserveImportantVars(1);
        ReinitNVRAM();
        PutNVRAM();
    }
    return reinitialise;
}
