// The control ids of the main menu's layout, named once (LayoutControls.h).
#pragma once
#include "LayoutControls.h"

// One button per category, FIRST_BUTTON..LAST_BUTTON; SPARE is never shown.
#define MAIN_MENU_CONTROLS(X)                                                                                          \
    X(FIRST_BUTTON, 2201)                                                                                              \
    X(TOURNAMENT, 2207)                                                                                                \
    X(JUKEBOX, 2208)                                                                                                   \
    X(SPARE, 2209)                                                                                                     \
    X(LAST_BUTTON, 2210)
LAYOUT_CONTROLS(MainMenuLayout, "main.layout", MAIN_MENU_CONTROLS)
