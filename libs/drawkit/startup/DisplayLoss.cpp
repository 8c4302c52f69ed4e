// The X server going away under the running program: restarted, crashed, or
// stopped beside it by a shut-down. The X library calls its end-of-connection
// handler on whichever thread met the closed connection (most often the
// graphics library's input thread, which reads the server's events) and
// ends the process with exit(1) when the handler returns; that exit runs
// the graphics library's shut-down, which talks to the dead server again and
// may crash on another thread. Neither says what happened, and the module
// marker took it for the running module's own exit().
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "NVRAMImage.h"
#include "OwnEnd.h"
#include "StartupParts.h"

// Last: its macros (Bool, Status, None, ...) would rename the core's own.
#include <X11/Xlib.h>

namespace {

// The machine cannot show anything any more and must not take coins: say so
// once, keep the books (the settings are saved as at any end), declare the
// end the front end's own, and end with the status the launcher starts the
// program again on. The exit handlers are left out: each would reach for the
// display.
int OnDisplayLost(Display* display)
{
    static std::atomic<int> ending{0};
    // Another thread met the closed connection as well: the first one ends
    // the process.
    if (ending.exchange(1) != 0)
        for (;;) pause();
    const char* name = display != nullptr ? DisplayString(display) : nullptr;
    fprintf(stderr, "Display lost; stopping. (the X display \"%s\" closed its connection)\n", name ? name : "");
    OwnEnd::Declare();
    NVSaveWatchStop();
    fflush(nullptr);
    _exit(1);
}

} // namespace

void WatchForDisplayLoss()
{
    XSetIOErrorHandler(OnDisplayLost);
}
