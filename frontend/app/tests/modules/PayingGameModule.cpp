// A game that pays its player a credit at every step, as a game pays a win,
// without telling the settings watcher: the main thread's own change, which
// reaches the disk with a whole save. Each credit paid is said in the
// program report before the step draws and waits for its frame.
//
// With KORBA_TEST_PAY=half-made it pays one credit, books it in the game's
// lifetime book and holds there, half through its change (the current book
// still to come), drawing nothing and running no frame, as a game stuck
// between two fields.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "NVRAMImage.h"
#include "ProgramReport.h"
#include "StopRequest.h"
#include "World.h"
#include "cabkit.h"
#include "kglob.h"

extern "C" int __EntryPoint()
{
    const char* how = std::getenv("KORBA_TEST_PAY");
    if (how != nullptr && std::strcmp(how, "half-made") == 0) {
        unsigned credits;
        {
            CabCreditsGuard lock;
            credits = ++NVRAMData.Credits;
        }
        const unsigned booked = ++NVRAMData.Games[1].LifeCredits;
        ProgramReport("paid 1, credits %u, half made, lifetime book %u", credits, booked);
        while (!StopRequest::Pending()) usleep(10000);
        return 0;
    }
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
