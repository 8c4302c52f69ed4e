// The few front-end globals the operator plug-ins use, for programs that run
// them without the front end: no jukebox link.
#include "FrontEndLinks.h"

CMelvexNetInterface* s_MelvexIface = nullptr;

#include <cstdio>

// The touch-screen calibration and touch test are the front end's: without
// it the diagnostics entries only report that they have nothing to run.
int Calibrate_TouchScreen(unsigned char)
{
    std::fprintf(stderr, "operator menu: the touch-screen calibration runs only inside the front end\n");
    return 0;
}

int Test_TouchScreen()
{
    std::fprintf(stderr, "operator menu: the touch test runs only inside the front end\n");
    return 0;
}
