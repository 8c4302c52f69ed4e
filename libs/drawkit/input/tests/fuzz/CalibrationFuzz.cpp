// Any file image as /var/config/touch.dat: four finite values come out, the
// slopes never 0, and calibrating with them stays on the screen.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "TouchInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    float v[4];
    ParseTouchCalibration(reinterpret_cast<const char*>(data), size, v);
    for (float f : v)
        if (!std::isfinite(f)) abort();
    if (v[0] == 0.0f || v[2] == 0.0f) abort();
    SetTouchCalibration(v);
    MouseReport(320, 240, 1);
    MouseEventType e{};
    while (QueGetEvent(&e))
        if (e.X < 0 || e.X > 640 || e.Y < 0 || e.Y > 480) abort();
    return 0;
}
