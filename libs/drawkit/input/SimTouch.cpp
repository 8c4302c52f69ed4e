// The machine-made finger of simulated play.
#include <allegro.h>

#include <cstdlib>
#include <cstring>

#include "SimTouch.h"
#include "TouchInput.h"
#include "hostkit.h"
#include "DisplayCall.h"

namespace {

int32_t count = 0;
int32_t scount = 0;
int32_t swiparray[10][2];

// The fallback serves only an unset variable; text that does not start with a number gives 0.
int EnvInt(const char* name, int fallback)
{
    const char* v = getenv(name);
    return v ? atoi(v) : fallback;
}

bool EnvYes(const char* name)
{
    const char* v = getenv(name);
    return v && strcmp(v, "YES") == 0;
}

void NewSwipe()
{
    // The count starts at 0, so with the variable set the first swipe and each 200th after it
    // ignore the configured limits.
    if (scount % 200 == 0 && EnvYes("SIM_RARE_FULL")) {
        swiparray[0][0] = Random(639);
        swiparray[0][1] = Random(479);
    } else {
        const int top = EnvInt("SIM_TOP_Y", 95), bottom = EnvInt("SIM_BOTTOM_Y", 479);
        const int left = EnvInt("SIM_LEFT_X", 0), right = EnvInt("SIM_RIGHT_X", 639);
        swiparray[0][0] = Random(639 - left) + left + right - 639;
        swiparray[0][1] = Random(479 - top) + top + bottom - 479;
    }
    ++scount;
    // The count has just gone up, so swipes 5, 10 and so on are straight, repeating one step nine
    // times. The others draw a new small step for each point.
    if (scount % 5 != 0) {
        for (int i = 1; i < 10; ++i) {
            swiparray[i][0] = swiparray[i - 1][0] + Random(2) - 1;
            swiparray[i][1] = swiparray[i - 1][1] + Random(2) - 1;
        }
    } else {
        const int dx = Random(10) - 5, dy = Random(10) - 5;
        for (int i = 1; i < 10; ++i) {
            swiparray[i][0] = swiparray[i - 1][0] + dx;
            swiparray[i][1] = swiparray[i - 1][1] + dy;
        }
    }
}

} // namespace

void siminput(int* x, int* y, int* buttons)
{
    ++count;
    const int phase = count % 10;
    // Ten calls make one cycle: phases 1 to 8 hold the finger down, 9 lifts it, and 0 builds the
    // next swipe and shows its start untouched.
    if (phase != 0) {
        // Limiting a point only when it is played leaves the path's shape alone, as later points
        // were already worked out from the unlimited one.
        if (swiparray[phase][0] > 639) swiparray[phase][0] = 639;
        if (swiparray[phase][1] > 479) swiparray[phase][1] = 479;
        *x = swiparray[phase][0];
        *y = swiparray[phase][1];
        *buttons = phase <= 8 ? 1 : 0;
    } else {
        NewSwipe();
        *x = swiparray[0][0];
        *y = swiparray[0][1];
        *buttons = 0;
    }
    // GetArea and MouseX read these globals, so they must follow the simulated finger too.
    our_mouse_x = *x;
    our_mouse_y = *y;
    if (screen && EnvYes("SIM_PLOT")) {
        const DisplayCall call;
        if (call) putpixel(screen, *x, *y, *buttons ? makecol(255, 0, 0) : makecol(0, 255, 0));
    }
}

int32_t SimSampleCount()
{
    return count;
}
int32_t SimSwipeCount()
{
    return scount;
}
