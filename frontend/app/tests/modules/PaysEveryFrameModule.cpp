// A game that pays its player a credit at every step, as a game pays a win,
// without telling the settings watcher: the main thread's own change, which
// reaches the disk with a whole save. Each credit paid is said in the
// program report before the step draws and waits for its frame.
#include <cstdint>

#include "NVRAMImage.h"
#include "ProgramReport.h"
#include "StopRequest.h"
#include "World.h"
#include "cabkit.h"
#include "kglob.h"

extern "C" int __EntryPoint()
{
    WorldClass* world = KGlob.World;
    for (unsigned paid = 1; !StopRequest::Pending(); ++paid) {
        unsigned credits;
        {
            CabCreditsGuard lock;
            credits = ++NVRAMData.Credits;
        }
        ProgramReport("paid %u, credits %u", paid, credits);
        world->ShowAll();
        world->WaitOnFrame(33, false);
        world->NextFrame(0);
    }
    return 0;
}
