// A game that installs a timer callback and a pointer callback of its own
// and returns without taking them back: once the module is unloaded, the
// graphics library would call into code that is gone.
#include <allegro.h>

namespace {
volatile int g_Ticks = 0;
volatile int g_Moves = 0;

void Tick()
{
    g_Ticks = g_Ticks + 1;
}

void Moved(int)
{
    g_Moves = g_Moves + 1;
}
} // namespace

extern "C" int __EntryPoint()
{
    install_int(Tick, 5);
    mouse_callback = Moved;
    return 0;
}
