// A module whose own thread writes through a null pointer while its entry
// waits: a game with a worker thread that has a fault.
#include <pthread.h>
#include <unistd.h>

namespace {
void* Work(void*)
{
    pthread_setname_np(pthread_self(), "modworker");
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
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
