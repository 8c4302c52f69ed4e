// The X server going away under the running program: restarted, crashed, or
// stopped beside it by a shut-down. The X library calls its end-of-connection
// handler on whichever thread met the closed connection (most often the
// graphics library's input thread, which reads the server's events) and
// ends the process with exit(1) when the handler returns; that exit runs
// the graphics library's shut-down, which talks to the dead server again and
// may crash on another thread. Neither says what happened, and the module
// marker took it for the running module's own exit().
//
// The handler's thread may meet the closed connection while the main thread
// is half through a change (a game's books and its high-score entry, an
// operator page writing several fields): saving the whole image from there
// could put half of it on disk. So the end goes to the main thread, which
// takes it at its next world frame, between whole steps, and saves as a
// frame saves. The main thread cannot take it when it is inside a call to
// the display (the handler's thread keeps the display's locks for good) or
// meets the closed connection in the middle of its own drawing: then only
// the money is saved, laid over the last whole save, as the settings watcher
// saves a coin. Which of the two it is, the main thread has said before the
// fault: it marks each call to the display as it enters and leaves it, and
// the handler takes that mark and the loss in one step, so a call begun
// after it is left out and the frame comes next.
#include "DisplayLoss.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "DisplayCall.h"
#include "ErrorLog.h"
#include "NVRAMImage.h"
#include "OwnEnd.h"
#include "ProgramReport.h"
#include "StartupParts.h"

// Last: its macros (Bool, Status, None, ...) would rename the core's own.
#include <X11/Xlib.h>

namespace {

// The main thread, which runs the frames (its kernel thread id).
std::atomic<long> s_MainThread{0};
// Set once the display is lost: the main thread's next frame ends the program.
std::atomic<int> s_Lost{0};
// Whoever sets it ends the program; any other thread waits for that end.
std::atomic<int> s_Ending{0};
std::atomic<std::string (*)()> s_Note{nullptr};
char s_DisplayName[128] = "";

long ThisThread()
{
    return syscall(SYS_gettid);
}

[[noreturn]] void WaitForTheEnd()
{
    for (;;) pause();
}

// The exit handlers are left out: each would reach for the display.
[[noreturn]] void EndForLostDisplay(bool betweenSteps)
{
    if (betweenSteps)
        NVSaveWatchStop();
    else
        NVSaveMoneyNow();
    std::string line
        = std::string("Display lost; stopping. (the X display \"") + s_DisplayName + "\" closed its connection)";
    if (std::string(*note)() = s_Note.load()) {
        const std::string what = note();
        if (!what.empty()) line += "; " + what;
    }
    ReportToErrorLog(line);
    OwnEnd::Declare();
    fflush(nullptr);
    _exit(1);
}

int OnDisplayLost(Display* display)
{
    static std::atomic<int> said{0};
    const bool first = said.exchange(1) == 0;
    if (first) {
        const char* name = display != nullptr ? DisplayString(display) : nullptr;
        snprintf(s_DisplayName, sizeof s_DisplayName, "%s", name ? name : "");
    }
    const long main = s_MainThread.load();
    if (main == 0 || ThisThread() == main) {
        // The main thread met it in the middle of its own drawing.
        if (first) ProgramReport("display lost in a call");
        if (s_Ending.exchange(1) == 0) EndForLostDisplay(false);
        WaitForTheEnd();
    }
    // Inside a call to the display it is held there for good; otherwise it
    // begins none from now on, and takes the end at its next frame. One
    // that never comes back to a frame (a module looping on its own) gets a
    // few seconds before the money is saved without it.
    const bool held = DisplayLostInsideACall();
    // Said once, before the main thread's frame may take the end (which
    // would leave it unsaid) and before the wait: whoever reads it may wake
    // the main thread's wait now without changing what was found.
    if (first) ProgramReport(held ? "display lost in a call" : "display lost between calls");
    s_Lost.store(1);
    constexpr int kLookMs = 10, kLongestWaitMs = 5000;
    for (int waited = 0; !held && waited < kLongestWaitMs && s_Ending.load() == 0; waited += kLookMs)
        usleep(kLookMs * 1000);
    if (s_Ending.exchange(1) == 0) EndForLostDisplay(false);
    WaitForTheEnd();
}

} // namespace

void WatchForDisplayLoss()
{
    s_MainThread.store(ThisThread());
    MarkDisplayCallsOfThisThread();
    XSetIOErrorHandler(OnDisplayLost);
}

void SetDisplayLossNote(std::string (*note)())
{
    s_Note.store(note);
}

void EndIfDisplayLost()
{
    if (s_Lost.load() == 0) return;
    if (ThisThread() != s_MainThread.load()) return;
    if (s_Ending.exchange(1) == 0) EndForLostDisplay(true);
    WaitForTheEnd();
}
