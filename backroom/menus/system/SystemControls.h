// The control ids of the system category's layouts, named once for the
// screens that load them (LayoutControls.h).
#pragma once
#include "LayoutControls.h"

// Every control list here is a macro that applies X to names and ids, so one list can serve
// several layouts: THEFT_KEYPAD_CONTROLS is the whole of the check layout and part of the arming
// one. The ids have to agree with the layout files, as the screens look up items and match
// commands by number. A FIRST and LAST pair is a range the screens count through: FIRST_DIGIT 3200
// to LAST_DIGIT 3205 gives digits 1 to 6 by ctrlId - 3200 + 1, so an id inside it cannot be moved
// alone.
#define SYSTEM_FRAME_CONTROLS(X) X(BACK, 2200)
// Ties a list to its layout file under a name of its own: the screens write SystemFrame::BACK for
// an id and SystemFrame::LAYOUT for the file. The separate scopes let lists reuse a name with
// different ids, such as DISPLAY, 3201 in the security setup and 9402 in the theft deterrent.
// Where a source pulls in two such lists with using directives, the shared name becomes ambiguous.
// The ids work in constant expressions: SystemMenu.cpp takes its button count from LAST_BUTTON -
// FIRST_BUTTON + 1, which is 7.
LAYOUT_CONTROLS(SystemFrame, "system.layout", SYSTEM_FRAME_CONTROLS)

// Buttons FIRST_BUTTON.. in the order of SystemMain's screens.
#define SYSTEM_MAIN_CONTROLS(X)                                                                                        \
    X(FIRST_BUTTON, 3200)                                                                                              \
    X(LAST_BUTTON, 3206)
LAYOUT_CONTROLS(SystemMain, "system.main.layout", SYSTEM_MAIN_CONTROLS)

#define SYSTEM_SETTIME_CONTROLS(X)                                                                                     \
    X(HOUR, 3205)                                                                                                      \
    X(MINUTE, 3215)                                                                                                    \
    X(MONTH, 3225)                                                                                                     \
    X(DAY, 3235)                                                                                                       \
    X(YEAR, 3245)
LAYOUT_CONTROLS(SystemSetTime, "system.settime.layout", SYSTEM_SETTIME_CONTROLS)

// Keys FIRST_KEY..ENTER_KEY; the lock buttons every second id from FIRST_LOCK.
#define SYSTEM_SECURITYSETUP_CONTROLS(X)                                                                               \
    X(PROMPT, 3200)                                                                                                    \
    X(DISPLAY, 3201)                                                                                                   \
    X(FIRST_KEY, 3210)                                                                                                 \
    X(ENTER_KEY, 3221)                                                                                                 \
    X(LOCK_HEADING, 3300)                                                                                              \
    X(FIRST_LOCK, 3301)                                                                                                \
    X(BLINK_TIMER, 3501)
LAYOUT_CONTROLS(SystemSecuritySetup, "system.securitysetup.layout", SYSTEM_SECURITYSETUP_CONTROLS)

#define SYSTEM_SETQUICKOPPIN_CONTROLS(X)                                                                               \
    X(FIRST_DIGIT, 3200)                                                                                               \
    X(LAST_DIGIT, 3205)                                                                                                \
    X(DISPLAY, 3301)                                                                                                   \
    X(STORE, 3400)
LAYOUT_CONTROLS(SystemSetQuickopPin, "system.setquickoppin.layout", SYSTEM_SETQUICKOPPIN_CONTROLS)

#define SYSTEM_SELECTLANGUAGES_CONTROLS(X)                                                                             \
    X(FIRST_AVAILABLE, 3201)                                                                                           \
    X(FIRST_SLOT, 3301)                                                                                                \
    X(MORE_LANGUAGES, 3400)                                                                                            \
    X(CLEAR_LANGUAGE, 3401)
LAYOUT_CONTROLS(SystemSelectLanguages, "system.selectlanguages.layout", SYSTEM_SELECTLANGUAGES_CONTROLS)

#define SYSTEM_OPTIONS_CONTROLS(X)                                                                                     \
    X(PREVIOUS_PAGE, 3200)                                                                                             \
    X(NEXT_PAGE, 3201)                                                                                                 \
    X(FIRST_PAGE_TOGGLE, 3300)
LAYOUT_CONTROLS(SystemOptions, "system.options.layout", SYSTEM_OPTIONS_CONTROLS)

#define SYSTEM_OPTIONS_PAGE1_CONTROLS(X) X(FIRST_HELP_AREA, 4300)
LAYOUT_CONTROLS(SystemOptionsPage1, "system.options.page1.layout", SYSTEM_OPTIONS_PAGE1_CONTROLS)

#define SYSTEM_OPTIONS_PAGE2_CONTROLS(X)                                                                               \
    X(OPEN_LANGUAGES, 4103)                                                                                            \
    X(DEFAULT_LANGUAGE, 4112)                                                                                          \
    X(FIRST_HELP_AREA, 4300)
LAYOUT_CONTROLS(SystemOptionsPage2, "system.options.page2.layout", SYSTEM_OPTIONS_PAGE2_CONTROLS)

// The PIN keypad both theft-deterrent layouts carry, with the same ids:
// keys FIRST_KEY..ENTER_KEY.
#define THEFT_KEYPAD_CONTROLS(X)                                                                                       \
    X(DISPLAY, 9402) X(FIRST_KEY, 9410) X(ENTER_KEY, 9421) X(CURSOR, 9500) X(BLINK_TIMER, 9501)

// Arming: the keypad with its new-PIN key (NEW_PIN_KEY), weeks
// FIRST_WEEK..LAST_WEEK.
#define SYSTEM_THEFTDETERRENT_CONTROLS(X)                                                                              \
    THEFT_KEYPAD_CONTROLS(X)                                                                                           \
    X(PROMPT, 9401)                                                                                                    \
    X(NEW_PIN_KEY, 9422)                                                                                               \
    X(FIRST_WEEK, 9600)                                                                                                \
    X(LAST_WEEK, 9605)                                                                                                 \
    X(DONE, 9700)                                                                                                      \
    X(CANCEL, 9701)
LAYOUT_CONTROLS(SystemTheftDeterrent, "system.theftdeterrent.layout", SYSTEM_THEFTDETERRENT_CONTROLS)

LAYOUT_CONTROLS(SystemTheftDetPinCheck, "system.theftdetpincheck.layout", THEFT_KEYPAD_CONTROLS)
