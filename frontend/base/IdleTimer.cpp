// The idle count of the menus.
#include "IdleTimer.h"

#include <allegro.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

// A test drives the count itself: with KORBA_IDLE_TICKS=signal the 10 s
// timer is never started and each SIGUSR1 is one tick, so a run checks the
// 40 s and 60 s steps without waiting a minute. Without the variable (a
// cabinet) SIGUSR1 keeps its default and the timer counts.
void TickBySignal(int)
{
    Idle_Timer();
}

bool TicksBySignal()
{
    static const bool bySignal = [] {
        const char* how = std::getenv("KORBA_IDLE_TICKS");
        if (how == nullptr || std::strcmp(how, "signal") != 0) return false;
        struct sigaction action { };
        action.sa_handler = TickBySignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        return sigaction(SIGUSR1, &action, nullptr) == 0;
    }();
    return bySignal;
}

} // namespace

// Runs on Allegro's timer thread (or in the signal handler): one atomic step
// of the count, nothing more. The main loop's resets are single stores, so a
// tick never brings back a count the loop has just cleared.
void Idle_Timer()
{
    IdleTime.fetch_add(1, std::memory_order_relaxed);
}
END_OF_FUNCTION(Idle_Timer)

void ResetTimer()
{
    // Re-installing restarts the 10 s period, so a tick never comes early
    // after activity. Without the core's timers (a host that never started
    // them) Allegro cannot install one on its own; the count then stands.
    remove_int(Idle_Timer);
    if (timer_driver != nullptr && !TicksBySignal()) install_int(Idle_Timer, 10000);
    IdleTime = 0;
    cleardialogs = 1;
}

void DisableTimer()
{
    remove_int(Idle_Timer);
    IdleTime = 0;
}
