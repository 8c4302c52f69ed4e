// The control ids of the diagnostics category's layouts, named once for the
// screens that load them (LayoutControls.h).
#pragma once
#include "LayoutControls.h"

// Names the control ids of each diagnostics layout through X-macro lists: a list calls X(name, id)
// per control, and LAYOUT_CONTROLS takes a scope name, the layout's file name and the list.
// Screens use the names through that scope, as in DiagnosticsFrame::BACK, along with the file name
// as LAYOUT. Some entries name just the start of a run, and the screen code adds an offset to
// reach the rest, so ids inside a run must keep their spacing. An id is unique within its list but
// not across lists: 3301 is CLEAR_BUTTON in one and FAILED_PATH in another.
#define DIAGNOSTICS_FRAME_CONTROLS(X) X(BACK, 2200)
// The scope keeps equal numbers apart: 3200 is FIRST_BUTTON under DiagnosticsMain and FIRST_LINE
// under DiagnosticsViewErrorLog. Runs need care when ids are added. The main page's buttons cover
// 3200 to 3206, and DGM_Main adds a button's distance from 3200 to DIAG_VIDEO, so another test
// needs LAST_BUTTON, the screen ids and the layout changed together. The error log writes 17 lines
// from FIRST_LINE, ids 3200 to 3216, so no other control of that layout may use a number in that
// range.
LAYOUT_CONTROLS(DiagnosticsFrame, "diagnostics.layout", DIAGNOSTICS_FRAME_CONTROLS)

// Buttons FIRST_BUTTON.. in the order of the tests' screen ids.
#define DIAGNOSTICS_MAIN_CONTROLS(X)                                                                                   \
    X(FIRST_BUTTON, 3200)                                                                                              \
    X(LAST_BUTTON, 3206)
LAYOUT_CONTROLS(DiagnosticsMain, "diagnostics.main.layout", DIAGNOSTICS_MAIN_CONTROLS)

// Input rows every INPUT_STEP ids from FIRST_LAMP and FIRST_COUNT; switches
// every second id from each bank's first.
#define DIAGNOSTICS_IOTEST_CONTROLS(X)                                                                                 \
    X(SWITCH_OPEN, 4001)                                                                                               \
    X(SWITCH_CLOSED, 4002)                                                                                             \
    X(LAMP_OFF, 4005)                                                                                                  \
    X(LAMP_ON, 4006)                                                                                                   \
    X(FIRST_LAMP, 4102)                                                                                                \
    X(FIRST_COUNT, 4103)                                                                                               \
    X(FIRST_BANK1_SWITCH, 4210)                                                                                        \
    X(FIRST_BANK2_SWITCH, 4260)                                                                                        \
    X(LOCKOUT_BUTTON, 4300)                                                                                            \
    X(METER_BUTTON, 4301)                                                                                              \
    X(LOCKOUT_LAMP, 4302)
LAYOUT_CONTROLS(DiagnosticsIOTest, "diagnostics.iotest.layout", DIAGNOSTICS_IOTEST_CONTROLS)

// Text lines from FIRST_LINE.
#define DIAGNOSTICS_VIEWERRORLOG_CONTROLS(X)                                                                           \
    X(THUMB, 3104)                                                                                                     \
    X(FIRST_LINE, 3200)                                                                                                \
    X(LAST_CLEARED, 3300)                                                                                              \
    X(CLEAR_BUTTON, 3301)                                                                                              \
    X(SCROLL_UP, 3302)                                                                                                 \
    X(SCROLL_DOWN, 3303)
LAYOUT_CONTROLS(DiagnosticsViewErrorLog, "diagnostics.viewerrorlog.layout", DIAGNOSTICS_VIEWERRORLOG_CONTROLS)

#define DIAGNOSTICS_CHECKSUMTEST_CONTROLS(X)                                                                           \
    X(BAR, 3202)                                                                                                       \
    X(FAILED_PATH, 3301)                                                                                               \
    X(ERROR_COUNT, 3303)                                                                                               \
    X(STOP_ON, 3401)                                                                                                   \
    X(STOP_OFF, 3402)                                                                                                  \
    X(LEAVE, 3500)
LAYOUT_CONTROLS(DiagnosticsCheckSumTest, "diagnostics.checksumtest.layout", DIAGNOSTICS_CHECKSUMTEST_CONTROLS)

#define DIAGNOSTICS_SYSTEMINFO_CONTROLS(X)                                                                             \
    X(PROCESSOR, 3201)                                                                                                 \
    X(BOARD, 3202)                                                                                                     \
    X(MEMORY, 3203)                                                                                                    \
    X(NETWORK, 3204)                                                                                                   \
    X(SOUND, 3205)                                                                                                     \
    X(VIDEO, 3206)                                                                                                     \
    X(TOUCH, 3207)
LAYOUT_CONTROLS(DiagnosticsSystemInfo, "diagnostics.systeminfo.layout", DIAGNOSTICS_SYSTEMINFO_CONTROLS)
