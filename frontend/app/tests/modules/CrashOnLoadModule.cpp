// A module whose constructor crashes: loading it, even only to check it,
// takes the machine down.
namespace {
__attribute__((constructor)) void CrashAsLoaded()
{
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}
} // namespace

extern "C" int __EntryPoint()
{
    return 0;
}
