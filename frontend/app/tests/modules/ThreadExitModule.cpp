// A module whose own thread calls exit(3) while its entry waits: a game
// whose worker gives up on the whole process.
#include <pthread.h>
#include <unistd.h>

#include <cstdlib>

namespace {
void* Work(void*)
{
    pthread_setname_np(pthread_self(), "modworker");
    std::exit(3);
}
} // namespace

extern "C" int __EntryPoint()
{
    pthread_t worker;
    if (pthread_create(&worker, nullptr, Work, nullptr) != 0) return 0;
    pthread_detach(worker);
    for (;;) usleep(10000);
}
