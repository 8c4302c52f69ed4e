// Simulated touches: with SIM_INPUT=YES at the graphics start-up every touch
// read gets a machine-made finger instead of the screen's. Swipes of ten
// samples (one hover, eight pressed, one release) start at random points of
// the band SIM_TOP_Y / SIM_BOTTOM_Y / SIM_LEFT_X / SIM_RIGHT_X; every fifth
// is a straight stroke. SIM_RARE_FULL=YES lets every 200th start anywhere,
// SIM_PLOT=YES marks every sample on the screen.
//
// Promises: the counters and the current swipe live for the whole process
// and are never reset. Main thread only; called by GetTouchCoord alone.
#pragma once
#include <cstdint>

void siminput(int* x, int* y, int* buttons);

// Read-only views for tests and diagnostics.
int32_t SimSampleCount();
int32_t SimSwipeCount();
