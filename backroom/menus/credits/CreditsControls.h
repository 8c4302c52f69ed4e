// The control ids of the credits category's layouts, named once for the
// screens that load them (LayoutControls.h).
#pragma once
#include "LayoutControls.h"

// Each list names a layout's controls once as X(name, id) pairs, and LAYOUT_CONTROLS turns it into
// a namespace that holds the ids and the layout's file name as LAYOUT. To add a control, add a
// pair to the list; the id must be the one the layout file uses.
#define CREDITS_FRAME_CONTROLS(X) X(BACK, 2200)
// The namespaces keep equal ids apart, for layouts reuse numbers: 3302 is COUNTER in CreditsMain
// but FIRST_CURRENCY_BUTTON in CreditsCoinIn, and 3300 is CLEAR in one and FIRST_HELP in
// CreditsOptions. A source file should therefore open just the namespace of the layout it loads.
// The frame's BACK sits on the category layer, apart from the screens' controls.
LAYOUT_CONTROLS(CreditsFrame, "credits.layout", CREDITS_FRAME_CONTROLS)

#define CREDITS_MAIN_CONTROLS(X)                                                                                       \
    X(TO_COIN_IN, 3200)                                                                                                \
    X(TO_VALUE, 3201)                                                                                                  \
    X(TO_OPTIONS, 3202)                                                                                                \
    X(CLEAR, 3300)                                                                                                     \
    X(ADD_ONE, 3301)                                                                                                   \
    X(COUNTER, 3302)
LAYOUT_CONTROLS(CreditsMain, "credits.main.layout", CREDITS_MAIN_CONTROLS)

// Channel n's controls are 100 n past channel 0's.
#define CREDITS_COININ_CONTROLS(X)                                                                                     \
    X(FIRST_CURRENCY_BUTTON, 3302)                                                                                     \
    X(FACTORY_DEFAULTS, 3950)
LAYOUT_CONTROLS(CreditsCoinIn, "credits.coinin.layout", CREDITS_COININ_CONTROLS)

// Digit spinners every tenth id from FIRST_DIGIT.
#define CREDITS_SETVALUE_CONTROLS(X)                                                                                   \
    X(SIGN_TEXT, 3250)                                                                                                 \
    X(NEXT_CURRENCY, 3251)                                                                                             \
    X(FIRST_DIGIT, 3303)
LAYOUT_CONTROLS(CreditsSetValue, "credits.setvalueofcredit.layout", CREDITS_SETVALUE_CONTROLS)

#define CREDITS_OPTIONS_CONTROLS(X)                                                                                    \
    X(PRICE_IN_CREDITS, 3202)                                                                                          \
    X(PRICE_IN_MONEY, 3203)                                                                                            \
    X(FREE_PLAY, 3212)                                                                                                 \
    X(FIRST_HELP, 3300)
LAYOUT_CONTROLS(CreditsOptions, "credits.options.layout", CREDITS_OPTIONS_CONTROLS)
