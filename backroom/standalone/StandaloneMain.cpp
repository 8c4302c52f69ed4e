// The stand-alone start of an operator plug-in: runs its entry without the
// front end, on a machine root named by KORBA_ROOT.
//
//   backroom-standalone [MODE]     quickop-standalone [MODE]
//
// MODE is velastart's ("W" for a window when none is given).
#include <allegro.h>

#include "NVRAMImage.h"
#include "velastart.h"

extern "C" int __EntryPoint();

int main(int argc, char** argv)
{
    char window[] = "W";
    velastart(argc > 1 ? argv[1] : window);
    NVRAMData.CurrentLanguage = 1;
    show_mouse(screen);
    __EntryPoint();
    velaend();
    return 0;
}
