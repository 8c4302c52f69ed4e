// The control ids of the quick menu's own layout, named once (LayoutControls.h).
#pragma once
#include "LayoutControls.h"

// One button per borrowed screen, FIRST_BUTTON..LAST_BUTTON in the order of
// the quick-menu ids from QKM_HISCORES.
#define QUICKOP_MAIN_CONTROLS(X)                                                                                       \
    X(FIRST_BUTTON, 2201)                                                                                              \
    X(HISCORES, 2201)                                                                                                  \
    X(CALIBRATION, 2202)                                                                                               \
    X(VOLUME, 2203)                                                                                                    \
    X(ADVERTS, 2204)                                                                                                   \
    X(UPDATE, 2205)                                                                                                    \
    X(LAST_BUTTON, 2205)
LAYOUT_CONTROLS(QuickopMain, "quickop.main.layout", QUICKOP_MAIN_CONTROLS)
