// A stand-in for the front end around the touch calibration: starts the
// core in the graphics mode given (window mode by default), runs the
// calibration the way the front end's module run does (or the touch test
// with "test"), and reports what the touch driver holds afterwards.
//   calibration_host [calibrate|test] [MODE]
// Prints "started" once the core stands, then "done" and the driver's four
// calibration values. SIGTERM is a stop request, as in the front end: it
// clears MenuRunning, which every wait of the routines looks at.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Calibration.h"
#include "TouchInput.h"
#include "velastart.h"

volatile uint8_t MenuRunning = 1;

namespace {
void RequestStop(int)
{
    MenuRunning = 0;
}
} // namespace

int main(int argc, char** argv)
{
    const bool test = argc > 1 && strcmp(argv[1], "test") == 0;
    char mode[8] = "W";
    if (argc > 2) snprintf(mode, sizeof mode, "%s", argv[2]);
    velastart(mode);
    struct sigaction stop = {};
    stop.sa_handler = RequestStop;
    stop.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &stop, nullptr);
    printf("started\n");
    fflush(stdout);
    const int result = test ? Test_TouchScreen() : Calibrate_TouchScreen(0);
    QueFlush();
    printf("done result=%d\n", result);
    printf("calibration=%g %g %g %g\n", touch_calib_slope_x, touch_calib_bx, touch_calib_slope_y, touch_calib_by);
    fflush(stdout);
    velaend();
    return 0;
}
