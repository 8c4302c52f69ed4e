// A module whose own thread recurses until its stack is spent while the
// entry waits: nothing is left of the thread's stack to handle the fault on.
#include <pthread.h>
#include <unistd.h>

namespace {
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

void* Work(void*)
{
    pthread_setname_np(pthread_self(), "modworker");
    Deeper(0);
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
