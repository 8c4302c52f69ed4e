// A game that pays its player a credit at every step, as a game pays a win,
// and books it in its lifetime book (a field that is not money), without
// telling the settings watcher: the main thread's own change, which reaches
// the disk with a whole save. Each step is said in the program report
// before the step draws and waits for its frame. With
// KORBA_TEST_PAY=every-step-listening the frame's wait listens for a touch,
// as the menus' waits do.
//
// With KORBA_TEST_PAY=half-made it pays one credit, books it in the game's
// lifetime book and holds there, half through its change (the current book
// still to come), drawing nothing and running no frame, as a game stuck
// between two fields; with held-in-display it holds the same way inside a
// call to the display, as a game whose drawing the display holds.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "DisplayCall.h"
#include "NVRAMImage.h"
#include "ProgramReport.h"
#include "StopRequest.h"
#include "World.h"
#include "cabkit.h"
#include "kglob.h"

extern "C" int __EntryPoint()
{
    const char* how = std::getenv("KORBA_TEST_PAY");
    const bool held = how != nullptr && std::strcmp(how, "held-in-display") == 0;
    if (held || (how != nullptr && std::strcmp(how, "half-made") == 0)) {
        std::unique_ptr<DisplayCall> drawing(held ? new DisplayCall : nullptr);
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
    const bool listening = how != nullptr && std::strcmp(how, "every-step-listening") == 0;
    WorldClass* world = KGlob.World;
    for (unsigned paid = 1; !StopRequest::Pending(); ++paid) {
        unsigned credits;
        {
            CabCreditsGuard lock;
            credits = ++NVRAMData.Credits;
        }
        const unsigned booked = ++NVRAMData.Games[1].LifeCredits;
        ProgramReport("paid %u, credits %u, lifetime book %u", paid, credits, booked);
        world->ShowAll();
        world->WaitOnFrame(33, listening);
        world->NextFrame(0);
    }
    return 0;
}
