// A module whose own thread ends the process with _exit(4), which runs no
// exit handler, while its entry waits.
#include <pthread.h>
#include <unistd.h>

namespace {
void* Work(void*)
{
    pthread_setname_np(pthread_self(), "modworker");
    _exit(4);
}
} // namespace

extern "C" int __EntryPoint()
{
    pthread_t worker;
    if (pthread_create(&worker, nullptr, Work, nullptr) != 0) return 0;
    pthread_detach(worker);
    for (;;) usleep(10000);
}
