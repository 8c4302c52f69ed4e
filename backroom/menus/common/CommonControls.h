// The control ids of the layouts that common/'s screens load, named once
// for the screens that load them (LayoutControls.h).
#pragma once
#include "LayoutControls.h"

// The root frame both plug-ins keep.
#define ROOT_FRAME_CONTROLS(X)                                                                                         \
    X(DATE_TEXT, 1100)                                                                                                 \
    X(TIME_TEXT, 1110)                                                                                                 \
    X(VERSION_TEXT, 1120)                                                                                              \
    X(BACK, 1200)                                                                                                      \
    X(EXIT, 1210)                                                                                                      \
    X(HELP, 1301)                                                                                                      \
    X(CLOCK_TIMER, 1400)
LAYOUT_CONTROLS(RootFrame, "opmenu.layout", ROOT_FRAME_CONTROLS)

// Keys FIRST_KEY..ENTER_KEY of the PIN keypad.
#define SECURITY_ENTERPIN_CONTROLS(X)                                                                                  \
    X(DISPLAY, 9402)                                                                                                   \
    X(FIRST_KEY, 9410)                                                                                                 \
    X(ENTER_KEY, 9421)                                                                                                 \
    X(BLINK_TIMER, 9501)
LAYOUT_CONTROLS(SecurityEnterPin, "system.securityenterpin.layout", SECURITY_ENTERPIN_CONTROLS)

// Character keys FIRST_KEY.. up to DELETE_KEY, then CANCEL and ENTER.
#define SERIAL_NUMBER_CONTROLS(X)                                                                                      \
    X(DISPLAY, 3201)                                                                                                   \
    X(FIRST_KEY, 3300)                                                                                                 \
    X(DELETE_KEY, 3336)                                                                                                \
    X(CANCEL, 3337)                                                                                                    \
    X(ENTER, 3338)
LAYOUT_CONTROLS(SerialNumber, "system.setgameserialno.layout", SERIAL_NUMBER_CONTROLS)

// TITLE is the quick menu's title over the borrowed screen.
#define VOLUME_CONTROLS(X)                                                                                             \
    X(TITLE, 3000)                                                                                                     \
    X(PERCENT_TEXT, 3201)                                                                                              \
    X(SLIDER, 3202)                                                                                                    \
    X(KNOB, 3203)
LAYOUT_CONTROLS(VolumeControl, "system.volumecontrol.layout", VOLUME_CONTROLS)

// TITLE is the card reader's title over the shared screen; the prefix
// keypad's keys run from FIRST_KEY. Each line option is two buttons, the one
// shown while its setting is non-zero (_SET) and the one shown while it is 0
// (_CLEAR); a touch on either flips the setting.
#define DIALIN_SETUP_CONTROLS(X)                                                                                       \
    X(TITLE, 4000)                                                                                                     \
    X(PREFIX_TEXT, 4311)                                                                                               \
    X(FIRST_KEY, 4350)                                                                                                 \
    X(DIAL_TONE_SET, 4212)                                                                                             \
    X(DIAL_TONE_CLEAR, 4213)                                                                                           \
    X(DIALING_METHOD_CLEAR, 4222)                                                                                      \
    X(DIALING_METHOD_SET, 4223)                                                                                        \
    X(AREA_CODE_SET, 4232)                                                                                             \
    X(AREA_CODE_CLEAR, 4233)                                                                                           \
    X(SPEED_SET, 4241)                                                                                                 \
    X(SPEED_CLEAR, 4242)                                                                                               \
    X(SPEAKER_SET, 4251)                                                                                               \
    X(SPEAKER_CLEAR, 4252)
LAYOUT_CONTROLS(DialInSetup, "rallyvanta.dialupnetwork.dialinsetup.layout", DIALIN_SETUP_CONTROLS)
