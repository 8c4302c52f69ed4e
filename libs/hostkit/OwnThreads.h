// The threads the machine starts for itself (the settings saver, the board's
// heartbeat, the ranking worker): each says so as it begins and as it ends.
// What such a thread does is the machine's own; a crash handler asks here,
// so the lookup only reads lock-free atomics.
#pragma once

namespace OwnThreads {

// The calling thread is one of the machine's own; `name` (at most 15
// characters, null to keep the one it has) becomes its name, which the
// crash report shows.
void Enter(const char* name);
// The calling thread ends (or stops being one of the machine's own).
void Leave();
// Whether kernel thread `tid` said it is the machine's own. Safe in a signal
// handler.
bool IsOwn(long tid);

// Calls Enter on construction and Leave on destruction, for a thread's body.
class Scope {
public:
    explicit Scope(const char* name) { Enter(name); }
    ~Scope() { Leave(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

} // namespace OwnThreads
