// The theft deterrent's rules, apart from its screen: when the lock falls
// due, which stored PINs can lock at all, whether a typed PIN is the stored
// one, and how fast PINs may be tried.
#pragma once
#include <cstddef>
#include <cstdint>

// The period the operator screens offer, in weeks.
inline constexpr uint32_t kTheftWeeksMin = 1;
inline constexpr uint32_t kTheftWeeksMax = 6;

// Whether the lock is due at `now` (calendar seconds): the armed time plus
// the period has passed, or the clock went back before the armed time. The
// stored time is read unsigned, the period clamped to what the operator can
// set, and the sum taken in 64 bits, so no stored value wraps the deadline.
bool TheftDeadlinePassed(uint32_t armed, uint32_t weeks, int64_t now);

// A stored PIN locks only when it is 4 to 8 digits inside its 9 bytes; any
// other field (blank, garbage, no end) would lock the machine for good or
// open it to an empty entry.
bool TheftPinUsable(const char* pin, size_t fieldSize);

// The typed entry equals the stored PIN, compared within the field's bytes.
bool TheftPinMatches(const char* entry, const char* pin, size_t fieldSize);

// Whether the lock is to run now: the deterrent armed, an armed time set,
// a usable PIN and the deadline passed (settings image, system clock).
bool TheftLockDue();

// Paces PIN guessing: after three wrong PINs in a row each further entry is
// refused until a delay has run, 30 s at first, doubling with each wrong PIN
// after that (at most a day). Times are milliseconds of the steady clock
// (the world's timer), so setting the calendar clock does not shorten the
// wait.
class PinAttempts {
public:
    // Milliseconds left before an entry is taken; 0 when it is taken now.
    uint32_t WaitLeft(uint32_t now) const;
    void Wrong(uint32_t now);
    void Right();
    uint32_t Failures() const { return failures_; }

private:
    uint32_t failures_ = 0;
    uint32_t refusedUntil_ = 0;
};
