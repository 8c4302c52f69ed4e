// A game that changes the process and returns without taking anything back:
// a timer callback and a pointer callback, handlers for the stop request
// (SIGTERM) and for crashes (SIGSEGV), an alarm of its own in three seconds,
// the X error handler and the high-score hook, all in its own code; and two
// children it forked, one that ends at once by exit() and one that crashes
// once the machine's folder holds "child-crash". Once the module is
// unloaded, each would call into code that is gone or end the machine.
#include <allegro.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

// Last: its macros would rename Allegro's own.
#include <X11/Xlib.h>

extern unsigned char (*HiScorePass)(unsigned char);

namespace {
volatile int g_Ticks = 0;
volatile int g_Moves = 0;
volatile int g_Signals = 0;

void Tick()
{
    g_Ticks = g_Ticks + 1;
}

void Moved(int)
{
    g_Moves = g_Moves + 1;
}

void Caught(int)
{
    g_Signals = g_Signals + 1;
}

int XError(Display*, XErrorEvent*)
{
    return 0;
}

unsigned char NoScore(unsigned char)
{
    return 0;
}

// A child that lives on its own after the game: it crashes when told, and
// goes quietly should the machine end first.
void Child(pid_t machine)
{
    const char* root = getenv("KORBA_ROOT");
    const std::string told = std::string(root ? root : "") + "/child-crash";
    struct stat st;
    while (stat(told.c_str(), &st) != 0) {
        if (getppid() != machine) _exit(0);
        usleep(10000);
    }
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}
} // namespace

extern "C" int __EntryPoint()
{
    // The children first: they have the machine's handlers, not the game's.
    if (fork() == 0) exit(0);
    const pid_t machine = getpid();
    if (fork() == 0) {
        Child(machine);
        exit(0);
    }
    install_int(Tick, 5);
    mouse_callback = Moved;
    signal(SIGTERM, Caught);
    signal(SIGSEGV, Caught);
    alarm(3);
    XSetErrorHandler(XError);
    HiScorePass = NoScore;
    return 0;
}
