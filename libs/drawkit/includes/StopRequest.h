// A stop request: the cabinet's shutdown (SIGTERM) or a terminal's interrupt
// (SIGINT) asks the host to end. The host's signal handler records it with
// Make, which only stores the signal number; every loop that holds the
// program's thread (the menus' main loop, a module's frames, an operator
// screen, a dialog, a keyboard, a tournament call, the calibration, the
// lock) asks Pending and unwinds, so the host gets back to its own exit,
// which saves the settings.
//
// One instance for the whole process: it lives in the core library, which
// the host, its plug-ins and the modules share.
#pragma once
#include <atomic>

class StopRequest {
public:
    // Safe inside a signal handler: stores the signal number, nothing more.
    static void Make(int sig) noexcept { Signal_.store(sig, std::memory_order_relaxed); }
    static bool Pending() noexcept { return Signal_.load(std::memory_order_relaxed) != 0; }
    // The signal that asked for the stop, 0 when none did.
    static int Signal() noexcept { return Signal_.load(std::memory_order_relaxed); }
    // Test programs that run several cases in one process forget a request.
    static void Forget() noexcept { Signal_.store(0, std::memory_order_relaxed); }

private:
    // A lock-free atomic: safe in the handler, and seen by every thread that
    // asks (the handler may run on any of them, the board's or Allegro's).
    static std::atomic<int> Signal_;
    static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only store into a lock-free atomic");
};
