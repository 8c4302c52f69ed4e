#include "PluginEntry.h"

#include <cstdio>

#include "BackroomMenu.h"
#include "OperatorLinks.h"
#include "NVRAMImage.h"
#include "Security.h"
#include "STM_VolumeControl.h"
#include "World.h"
#include "kglob.h"

void ResetOperatorRun()
{
    ResetSecurityRun();
    STM_VolumeControl::VolumeBar = nullptr;
    ResetChecksumRun();
}

int RunOperatorPlugin(OperatorRootFactory makeRoot)
{
    ResetOperatorRun();
    WorldClass* kept = KGlob.World;
    DOSLinuxWorld* world = new DOSLinuxWorld;
    KGlob.World = world;
    world->Init(0);
    world->DefaultFlags = 0;

    BackroomMenu* root = makeRoot(&KGlob);
    if (root && root->IsMade()) {
        // What the front end changed and has not saved yet must not be lost
        // when the image is read back from the file.
        if (KGlob.NVRAMDirty) {
            KGlob.NVRAMDirty = 0;
            NVWrite(nullptr, 0);
        }
        NVRead(nullptr, 0);
        root->Run();
        delete root;
        NVWrite(nullptr, 0);
    } else {
        std::fprintf(stderr, "operator menu: not opened\n");
        delete root;
    }

    world->Kill();
    delete world;
    KGlob.World = kept;
    ResetOperatorRun();
    return 0;
}
