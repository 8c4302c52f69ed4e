// A module that loads and then crashes in its entry: a write through a null
// pointer, as a game with a fault takes the machine down.
extern "C" int __EntryPoint()
{
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
    return 0;
}
