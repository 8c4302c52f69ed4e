// A game whose constructor starts a thread that runs in the module's code
// for good. The constructor runs when the module is loaded to be checked
// before its game, so the thread outlives that load and faults once the
// check unloads the module.
#include <pthread.h>
#include <sched.h>

namespace {
volatile unsigned g_Turns = 0;
// Set once the thread runs under its name: the module is not unloaded
// before its thread began, so the fault is always the named thread's.
volatile int g_Running = 0;

void* Work(void*)
{
    pthread_setname_np(pthread_self(), "modctor");
    g_Running = 1;
    for (;;) g_Turns = g_Turns + 1;
    return nullptr;
}

__attribute__((constructor)) void StartWorker()
{
    pthread_t worker;
    if (pthread_create(&worker, nullptr, Work, nullptr) != 0) return;
    pthread_detach(worker);
    while (g_Running == 0) sched_yield();
}
} // namespace

extern "C" int __EntryPoint()
{
    return 0;
}
