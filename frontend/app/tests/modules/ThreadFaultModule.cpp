// A module whose own thread ends the process while its entry waits, in the
// way the build names: it writes through a null pointer (THREAD_FAULT_Crash),
// calls exit(3) (THREAD_FAULT_Exit), recurses until its stack is spent, so
// no stack is left to handle the fault on (THREAD_FAULT_Overflow), or calls
// _exit(4), which runs no exit handler (THREAD_FAULT_QuickExit).
#include <pthread.h>
#include <unistd.h>

#include <cstdlib>

namespace {
#if defined(THREAD_FAULT_Overflow)
// Never reached: the recursion has no end the compiler could see.
volatile int g_Bottom = -1;

int Deeper(int n)
{
    if (n == g_Bottom) return 0;
    volatile char room[512];
    room[0] = static_cast<char>(n);
    // Used after the call, so the recursion cannot become a loop.
    return Deeper(n + 1) + room[0];
}
#endif

void* Work(void*)
{
    pthread_setname_np(pthread_self(), "modworker");
#if defined(THREAD_FAULT_Crash)
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
#elif defined(THREAD_FAULT_Exit)
    std::exit(3);
#elif defined(THREAD_FAULT_Overflow)
    Deeper(0);
#elif defined(THREAD_FAULT_QuickExit)
    _exit(4);
#endif
    return nullptr;
}
} // namespace

extern "C" int __EntryPoint()
{
    pthread_t worker;
    if (pthread_create(&worker, nullptr, Work, nullptr) != 0) return 0;
    pthread_detach(worker);
    for (;;) usleep(10000);
}
