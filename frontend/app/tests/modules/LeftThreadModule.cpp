// A game that leaves a thread of its own running in its code when its entry
// returns: once the module is unloaded, the thread runs into code that is
// gone and takes the machine down at the menu.
#include <pthread.h>
#include <sched.h>

namespace {
volatile unsigned g_Turns = 0;
// Set once the thread runs under its name: the module is not unloaded
// before its thread began, so the fault is always the named thread's.
volatile int g_Running = 0;

void* Work(void*)
{
    pthread_setname_np(pthread_self(), "modleft");
    g_Running = 1;
    // Never leaves the module's code, so it faults the moment that is gone.
    for (;;) g_Turns = g_Turns + 1;
    return nullptr;
}
} // namespace

extern "C" int __EntryPoint()
{
    pthread_t worker;
    if (pthread_create(&worker, nullptr, Work, nullptr) != 0) return 0;
    pthread_detach(worker);
    while (g_Running == 0) sched_yield();
    return 0;
}
