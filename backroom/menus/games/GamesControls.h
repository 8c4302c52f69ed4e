// The control ids of the games category's layouts, named once for the
// screens that load them (LayoutControls.h).
#pragma once
#include "LayoutControls.h"

// Each list holds its controls as X(name, id) pairs and is itself a macro, so LAYOUT_CONTROLS can
// apply an X of its own to them; a list does nothing until it is passed there. To add a control,
// add a pair, and end every line of the list but the last with a backslash, or the following pairs
// fall outside the macro. The ids must agree with the layout file named beside the list, because
// the screens find a control by its number: BACK is the 2200 that GamesMenu hands to
// OnLeaveCategory.
#define GAMES_FRAME_CONTROLS(X) X(BACK, 2200)
LAYOUT_CONTROLS(GamesFrame, "games.layout", GAMES_FRAME_CONTROLS)

#define GAMES_MAIN_CONTROLS(X)                                                                                         \
    X(TO_GAME_MENU, 2201)                                                                                              \
    X(TO_OPTIONS, 2202)
LAYOUT_CONTROLS(GamesMain, "games.main.layout", GAMES_MAIN_CONTROLS)

// Category buttons FIRST_CATEGORY_BUTTON..LAST_CATEGORY_BUTTON.
#define GAMES_GAMEMENU_MAIN_CONTROLS(X)                                                                                \
    X(FIRST_CATEGORY_BUTTON, 4200)                                                                                     \
    X(LAST_CATEGORY_BUTTON, 4209)                                                                                      \
    X(ENABLE_ALL, 4250)                                                                                                \
    X(DEFAULT_ALL, 4251)                                                                                               \
    X(THREE_FOR_A_DOLLAR, 4252)                                                                                        \
    X(FOUR_FOR_A_DOLLAR, 4253)
LAYOUT_CONTROLS(GamesGameMenuMain, "games.gamemenu.main.layout", GAMES_GAMEMENU_MAIN_CONTROLS)

// Slot buttons from FIRST_SLOT, their price spinners every third id from
// FIRST_PRICE and the prices' texts from PRICE_DISPLAY; game buttons from
// FIRST_GAME.
#define GAMES_CATEGORY_CONTROLS(X)                                                                                     \
    X(GAME_BMP, 4110)                                                                                                  \
    X(GAME_BMP_DOWN, 4111)                                                                                             \
    X(USED_GAME_BMP, 4112)                                                                                             \
    X(NAME_BOX, 4200)                                                                                                  \
    X(FIRST_SLOT, 4300)                                                                                                \
    X(NEXT_SLOT_PAGE, 4325)                                                                                            \
    X(FIRST_PRICE, 4352)                                                                                               \
    X(FIRST_GAME, 4400)                                                                                                \
    X(PREV_GAMES, 4498)                                                                                                \
    X(NEXT_GAMES, 4499)                                                                                                \
    X(DEFAULT_GAMES, 4500)                                                                                             \
    X(CLEAR_ONE, 4501)                                                                                                 \
    X(CLEAR_ALL, 4502)                                                                                                 \
    X(ELIGIBLE_GAMES, 4503)                                                                                            \
    X(DONE, 4504)                                                                                                      \
    X(PRICE_DISPLAY, 4600)
LAYOUT_CONTROLS(GamesCategory, "games.gamemenu.category.layout", GAMES_CATEGORY_CONTROLS)

// Page buttons from FIRST_PAGE_BUTTON.
#define GAMES_OPTIONS_CONTROLS(X)                                                                                      \
    X(PREV_PAGE, 3200)                                                                                                 \
    X(NEXT_PAGE, 3201)                                                                                                 \
    X(FIRST_PAGE_BUTTON, 3300)
LAYOUT_CONTROLS(GamesOptions, "games.options.layout", GAMES_OPTIONS_CONTROLS)

// Page 1's controls beside its rows; every page's help areas start at
// FIRST_HELP.
#define GAMES_OPTIONS_PAGE1_CONTROLS(X)                                                                                \
    X(EROTIC_TOGGLE, 4202)                                                                                             \
    X(EROTIC_TIMER, 4203)                                                                                              \
    X(EROTIC_HOURS_TEXT, 4204)                                                                                         \
    X(EROTIC_START, 4213)                                                                                              \
    X(EROTIC_END, 4218)                                                                                                \
    X(CONTINUE_TOGGLE, 4262)                                                                                           \
    X(CONTINUE_COST, 4275)                                                                                             \
    X(FIRST_HELP, 4300)
LAYOUT_CONTROLS(GamesOptionsPage1, "games.options.page1.layout", GAMES_OPTIONS_PAGE1_CONTROLS)
