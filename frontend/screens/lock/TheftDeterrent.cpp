// The theft deterrent's rules: the deadline, the stored PIN and the pace of
// PIN guessing.
#include "TheftDeterrent.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "NVRAMImage.h"

namespace {

constexpr uint32_t kWeekSeconds = 604800;
constexpr uint32_t kFreeTries = 3;
constexpr uint32_t kFirstWaitMs = 30000;
constexpr uint32_t kLongestWaitMs = 24u * 3600u * 1000u;

} // namespace

bool TheftDeadlinePassed(uint32_t armed, uint32_t weeks, int64_t now)
{
    // The clamp gives a stored 0 one week and a stored 200 six weeks.
    if (weeks < kTheftWeeksMin) weeks = kTheftWeeksMin;
    if (weeks > kTheftWeeksMax) weeks = kTheftWeeksMax;
    const int64_t deadline = static_cast<int64_t>(armed) + static_cast<int64_t>(weeks) * kWeekSeconds;
    // At exactly the deadline second the lock is not yet due; it falls due one second later.
    return now > deadline || now < static_cast<int64_t>(armed);
}

bool TheftPinUsable(const char* pin, size_t fieldSize)
{
    if (pin == nullptr) return false;
    const size_t n = strnlen(pin, fieldSize);
    // A length equal to fieldSize means no terminator was found inside the field.
    if (n == fieldSize || n < 4 || n > 8) return false;
    for (size_t i = 0; i < n; ++i)
        if (!std::isdigit(static_cast<unsigned char>(pin[i]))) return false;
    return true;
}

bool TheftPinMatches(const char* entry, const char* pin, size_t fieldSize)
{
    if (entry == nullptr || pin == nullptr) return false;
    const size_t n = strnlen(pin, fieldSize);
    // Comparing lengths first keeps a mere prefix of the PIN from matching.
    return strnlen(entry, fieldSize) == n && std::memcmp(entry, pin, n) == 0;
}

bool TheftLockDue()
{
    if (NVRAMData.Options[OptTheftDeterrent] == 0 || NVRAMData.TheftDetTime == 0) return false;
    if (!TheftPinUsable(NVRAMData.TheftDetPIN, sizeof NVRAMData.TheftDetPIN)) {
        // Static, so repeated calls print the message once per run.
        static bool told = false;
        if (!told)
            std::fprintf(stderr,
                "Theft deterrent: the stored PIN is not 4 to 8 digits; the lock stays off until the "
                "operator sets a PIN\n");
        told = true;
        return false;
    }
    return TheftDeadlinePassed(static_cast<uint32_t>(NVRAMData.TheftDetTime), NVRAMData.TheftDetWeek,
        static_cast<int64_t>(std::time(nullptr)));
}

uint32_t PinAttempts::WaitLeft(uint32_t now) const
{
    if (failures_ < kFreeTries) return 0;
    // The signed difference carries across the counter's wrap: refusedUntil_ 5 and now 0xFFFFFFFB
    // leave 10 ms.
    const int32_t left = static_cast<int32_t>(refusedUntil_ - now);
    return left > 0 ? static_cast<uint32_t>(left) : 0;
}

void PinAttempts::Wrong(uint32_t now)
{
    // Saturates, since wrapping to 0 would hand back the free tries.
    if (failures_ < 0xFFFFFFFFu) ++failures_;
    if (failures_ < kFreeTries) return;
    uint32_t wait = kFirstWaitMs;
    // The third failure doubles nothing (30 s), the fourth once (60 s). The fifteenth reaches
    // 122,880,000 ms and is cut to a day; stopping there also keeps wait from overflowing.
    for (uint32_t i = kFreeTries; i < failures_ && wait < kLongestWaitMs; ++i) wait *= 2;
    if (wait > kLongestWaitMs) wait = kLongestWaitMs;
    refusedUntil_ = now + wait;
}

void PinAttempts::Right()
{
    failures_ = 0;
    refusedUntil_ = 0;
}
