#include "OwnThreads.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace {

// Far more than the machine ever runs at once; a thread that finds no room
// is simply not known as the machine's own.
constexpr int kRoom = 32;
std::atomic<long> s_Own[kRoom];
static_assert(std::atomic<long>::is_always_lock_free, "a signal handler may only read a lock-free atomic");

long ThisThread()
{
    return syscall(SYS_gettid);
}

} // namespace

namespace OwnThreads {

void Enter(const char* name)
{
    if (name != nullptr) pthread_setname_np(pthread_self(), name);
    const long me = ThisThread();
    for (std::atomic<long>& slot : s_Own) {
        long empty = 0;
        if (slot.compare_exchange_strong(empty, me)) return;
    }
}

void Leave()
{
    const long me = ThisThread();
    for (std::atomic<long>& slot : s_Own) {
        long mine = me;
        if (slot.compare_exchange_strong(mine, 0)) return;
    }
}

bool IsOwn(long tid)
{
    if (tid <= 0) return false;
    for (const std::atomic<long>& slot : s_Own)
        if (slot.load() == tid) return true;
    return false;
}

} // namespace OwnThreads
