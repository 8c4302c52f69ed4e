// A module whose timer callback writes through a null pointer: the graphics
// library runs the callback on its own timer thread, not on the thread that
// runs the module.
#include <allegro.h>
#include <unistd.h>

namespace {
void Tick()
{
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}
} // namespace

extern "C" int __EntryPoint()
{
    install_int(Tick, 20);
    for (;;) usleep(10000);
}
