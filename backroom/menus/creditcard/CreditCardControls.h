// The control ids of the card-reader category's layouts, named once for the
// screens that load them (LayoutControls.h).
#pragma once
#include "LayoutControls.h"

#define CREDITCARD_FRAME_CONTROLS(X) X(BACK, 2200)
LAYOUT_CONTROLS(CreditCardFrame, "creditcard.layout", CREDITCARD_FRAME_CONTROLS)

// The buttons in the order of the category's screens.
#define CREDITCARD_MAIN_CONTROLS(X)                                                                                    \
    X(SETUP, 2200)                                                                                                     \
    X(DIALIN, 2201)                                                                                                    \
    X(TEST, 2202)
LAYOUT_CONTROLS(CreditCardMain, "creditcard.main.layout", CREDITCARD_MAIN_CONTROLS)

// The stored items every second id from FIRST_ITEM to LAST_ITEM; the
// keyboard's keys from FIRST_KEY.
#define CREDITCARD_SETUP_CONTROLS(X)                                                                                   \
    X(FIRST_ITEM, 4301)                                                                                                \
    X(LAST_ITEM, 4309)                                                                                                 \
    X(PROMPT, 4312)                                                                                                    \
    X(VALUE, 4313)                                                                                                     \
    X(FIRST_KEY, 4400)                                                                                                 \
    X(DONE, 4500)                                                                                                      \
    X(HELP, 4501)                                                                                                      \
    X(CURSOR_TIMER, 4900)
LAYOUT_CONTROLS(CreditCardSetup, "creditcard.creditcardsetup.layout", CREDITCARD_SETUP_CONTROLS)

// The two pictures shown while a test transaction runs.
#define CREDITCARD_TEST_CONTROLS(X)                                                                                    \
    X(BUSY_A, 3102)                                                                                                    \
    X(BUSY_B, 3103)
LAYOUT_CONTROLS(CreditCardTest, "creditcard.creditcardtest.layout", CREDITCARD_TEST_CONTROLS)
