// The control ids of the jukebox category's layouts, named once for the
// screens that load them (LayoutControls.h).
#pragma once
#include "LayoutControls.h"

#define JUKEBOX_FRAME_CONTROLS(X) X(BACK, 2200)
LAYOUT_CONTROLS(JukeboxFrame, "melvex.layout", JUKEBOX_FRAME_CONTROLS)

#define JUKEBOX_MAIN_CONTROLS(X)                                                                                       \
    X(SETUP, 3200)                                                                                                     \
    X(INFO, 3201)                                                                                                      \
    X(ERROR_LOG, 3202)
LAYOUT_CONTROLS(JukeboxMain, "melvex.main.layout", JUKEBOX_MAIN_CONTROLS)

#define JUKEBOX_INFO_CONTROLS(X)                                                                                       \
    X(REVISION, 4201)                                                                                                  \
    X(HARDWARE, 4203)                                                                                                  \
    X(DONE, 4500)
LAYOUT_CONTROLS(JukeboxInfo, "melvex.viewinfo.layout", JUKEBOX_INFO_CONTROLS)

// One line per logged error from FIRST_LINE on.
#define JUKEBOX_ERROR_LOG_CONTROLS(X) X(FIRST_LINE, 4100)
LAYOUT_CONTROLS(JukeboxErrorLog, "melvex.viewerrorlog.layout", JUKEBOX_ERROR_LOG_CONTROLS)
