// The front end ending the process on its own decision: a restart it was
// asked for or decided on (the tournament service's request at the end of a
// call, the automatic restart after a fault a restart may clear, the
// dead-modem restart the attract module asks for), a display that went
// away, a start that cannot go on. Whatever watches the process's end (the
// module marker) must not take such an end for the doing of the module that
// happens to run, though the exit() comes while it runs and often at its
// asking. The front end says itself what the end is, then declares it here
// just before it ends the process.
//
// One instance for the whole process: it lives in the core library, which
// the host, the tournament client and the modules share.
#pragma once
#include <atomic>

class OwnEnd {
public:
    // Tells the watcher, once: the end coming is the front end's own. Safe
    // inside a signal handler and on any thread.
    static void Declare() noexcept
    {
        if (Declared_.exchange(1) != 0) return;
        if (void (*watcher)() = Watcher_.load()) watcher();
    }
    // The watcher Declare tells (null: none): async-signal-safe itself.
    static void Watch(void (*watcher)()) noexcept { Watcher_.store(watcher); }

private:
    static std::atomic<int> Declared_;
    static std::atomic<void (*)()> Watcher_;
    static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");
    static_assert(std::atomic<void (*)()>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");
};
