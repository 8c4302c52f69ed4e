// A module that puts a mouse callback of its own in place, one that writes
// through a null pointer: the graphics library calls it on its input thread
// when the pointer moves (the test moves it).
#include <allegro.h>
#include <unistd.h>

namespace {
void Moved(int)
{
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}
} // namespace

extern "C" int __EntryPoint()
{
    mouse_callback = Moved;
    for (;;) usleep(10000);
}
