// A game that pays its player a credit at every step, as a game pays a win,
// and books it in its lifetime book (a field that is not money), without
// telling the settings watcher: the main thread's own change, which reaches
// the disk with a whole save. Each step is said in the program report
// before the step draws and waits for its frame. With
// KORBA_TEST_PAY=every-step-listening the frame's wait listens for a touch,
// as the menus' waits do. With waits-on-its-thread each step, once drawn,
// waits on a condition variable (in the kernel's futex wait, as a wait for
// a touch is, and in no call to the display) until a thread of its own
// finds the file "go-on" in the machine folder, as a game waits on its own
// touch board's reader; a test leaves the file when it wants the step to
// go on to its frame.
//
// With KORBA_TEST_PAY=half-made it pays one credit, books it in the game's
// lifetime book and holds there, half through its change (the current book
// still to come), drawing nothing and running no frame, as a game stuck
// between two fields; with held-in-display it holds the same way inside a
// call to the display, as a game whose drawing the display holds.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "DisplayCall.h"
#include "NVRAMImage.h"
#include "ProgramReport.h"
#include "StopRequest.h"
#include "World.h"
#include "cabkit.h"
#include "kglob.h"

namespace {

std::mutex s_GoLock;
std::condition_variable s_GoOn;
bool s_Go = false;

// Lets the steps go on once the test left the file (or the program is
// asked to stop).
void WatchForGoOn()
{
    const char* root = std::getenv("KORBA_ROOT");
    const std::string file = std::string(root ? root : "") + "/go-on";
    while (access(file.c_str(), F_OK) != 0 && !StopRequest::Pending()) usleep(10000);
    {
        std::lock_guard<std::mutex> lock(s_GoLock);
        s_Go = true;
    }
    s_GoOn.notify_all();
}

} // namespace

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
    bool waiting = how != nullptr && std::strcmp(how, "waits-on-its-thread") == 0;
    std::thread watch;
    if (waiting) watch = std::thread(WatchForGoOn);
    WorldClass* world = KGlob.World;
    for (unsigned paid = 1; !StopRequest::Pending(); ++paid) {
        unsigned credits;
        {
            CabCreditsGuard lock;
            credits = ++NVRAMData.Credits;
        }
        const unsigned booked = ++NVRAMData.Games[1].LifeCredits;
        if (waiting) {
            world->ShowAll();
            ProgramReport("paid %u, credits %u, lifetime book %u, waiting on its thread", paid, credits, booked);
            std::unique_lock<std::mutex> lock(s_GoLock);
            s_GoOn.wait(lock, [] { return s_Go; });
            waiting = false;
        } else {
            ProgramReport("paid %u, credits %u, lifetime book %u", paid, credits, booked);
            world->ShowAll();
            world->WaitOnFrame(33, listening);
        }
        world->NextFrame(0);
    }
    if (watch.joinable()) watch.join();
    return 0;
}
