// The idle count of the menus.
#include "IdleTimer.h"

#include <allegro.h>

void Idle_Timer()
{
    IdleTime = IdleTime + 1;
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
