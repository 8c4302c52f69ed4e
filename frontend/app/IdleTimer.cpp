// The idle count of the menus.
#include "IdleTimer.h"

#include <allegro.h>

// Runs on Allegro's timer thread: one atomic step of the count, nothing
// more. The main loop's resets are single stores, so a tick never brings
// back a count the loop has just cleared.
void Idle_Timer()
{
    __atomic_fetch_add(&IdleTime, 1, __ATOMIC_RELAXED);
}
END_OF_FUNCTION(Idle_Timer)

void ResetTimer()
{
    // Re-installing restarts the 10 s period, so a tick never comes early
    // after activity. Without the core's timers (a host that never started
    // them) Allegro cannot install one on its own; the count then stands.
    remove_int(Idle_Timer);
    if (timer_driver != nullptr) install_int(Idle_Timer, 10000);
    IdleTime = 0;
    cleardialogs = 1;
}

void DisableTimer()
{
    remove_int(Idle_Timer);
    IdleTime = 0;
}
