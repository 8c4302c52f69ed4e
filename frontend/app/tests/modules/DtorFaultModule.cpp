// A game whose static destructor crashes as its module is unloaded: after
// every load (DTOR_FAULT_Check, so already after the check before its game),
// or only after its entry ran (DTOR_FAULT_Run, after its game).
namespace {
volatile int g_EntryRan = 0;

struct Leaves {
    ~Leaves()
    {
#if defined(DTOR_FAULT_Run)
        if (g_EntryRan == 0) return;
#endif
        volatile int* volatile nowhere = nullptr;
        *nowhere = 1;
    }
} g_Leaves;
} // namespace

extern "C" int __EntryPoint()
{
    g_EntryRan = 1;
    return 0;
}
