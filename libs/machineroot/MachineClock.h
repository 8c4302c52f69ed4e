// Setting the machine's clock: the system time and the battery-backed
// real-time clock, which holds local time. Everything that sets the time
// (the tournament service's login, the operator's clock screen) goes through
// here.
//
// On a simulated machine (a machine root is set: tests, the demo) the host's
// clock is never touched: the requested time is appended to
// var/config/clock.log, one decimal time_t per line, where tests read it.
#pragma once
#include <ctime>

struct MachineClockHooks {
    // Called just before the system time jumps and right after the battery
    // clock was written: handlers that measure time by the wall clock
    // (Allegro's timer and mouse, the cabinet's heartbeat) stop and start
    // around the jump. Either may be null.
    void (*beforeJump)();
    void (*afterJump)();
    // The battery clock refused the time: the error number.
    void (*rtcFailed)(int error);
};

// True when the system time was set (or, simulated, the request recorded).
// A refused battery clock does not make it false: the system time stands.
bool ApplyMachineClock(time_t when, const MachineClockHooks& hooks);

// Where a simulated machine records its clock requests.
constexpr const char* MACHINE_CLOCK_LOG = "/var/config/clock.log";
