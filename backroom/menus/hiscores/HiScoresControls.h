// The control ids of the high-score category's layouts, named once for the
// screens that load them (LayoutControls.h).
#pragma once
#include "LayoutControls.h"

// Each list is a macro that applies X to pairs of name and control id, so a new control needs one
// new entry here and no second declaration. An id has meaning only together with its layout: 4200
// is the first game button in the list of games but CLEAR_TABLE in the screen for one game. The
// ids must match those in the layout file, since the screens find their controls by number.
#define HISCORES_FRAME_CONTROLS(X) X(BACK, 2200)
// The screens use the result by its first argument, as in HiScoresFrame::BACK and
// HiScoresFrame::LAYOUT. Names beginning with FIRST_ start a run that code reaches by adding an
// index, so such runs must stay without gaps: 23 game buttons fill 4200 to 4222, below NEXT_PAGE
// at 4299, and ten entries fill 4400 to 4409. The weeks 3205 to 3208 are turned into week numbers
// by subtraction, and the span from FIRST_HELP to LAST_HELP must equal the number of help texts,
// here two.
LAYOUT_CONTROLS(HiScoresFrame, "hiscores.layout", HISCORES_FRAME_CONTROLS)

#define HISCORES_MAIN_CONTROLS(X)                                                                                      \
    X(EDIT, 3200)                                                                                                      \
    X(OPTIONS, 3201)
LAYOUT_CONTROLS(HiScoresMain, "hiscores.main.layout", HISCORES_MAIN_CONTROLS)

// The game buttons run from FIRST_GAME_BUTTON.
#define HISCORES_EDIT_LIST_CONTROLS(X)                                                                                 \
    X(FIRST_GAME_BUTTON, 4200)                                                                                         \
    X(NEXT_PAGE, 4299)                                                                                                 \
    X(CLEAR_ALL, 4300)
LAYOUT_CONTROLS(HiScoresEditList, "hiscores.editscores.main.layout", HISCORES_EDIT_LIST_CONTROLS)

#define HISCORES_EDIT_GAME_CONTROLS(X)                                                                                 \
    X(CLEAR_TABLE, 4200)                                                                                               \
    X(CLEAR_ENTRY, 4201)                                                                                               \
    X(NAME_TEXT, 4300)                                                                                                 \
    X(SCORE_TEXT, 4310)                                                                                                \
    X(DATE_TEXT, 4320)                                                                                                 \
    X(FIRST_ENTRY, 4400)                                                                                               \
    X(CATEGORY_TITLE, 4500)                                                                                            \
    X(PREV_CATEGORY, 4501)                                                                                             \
    X(NEXT_CATEGORY, 4502)
LAYOUT_CONTROLS(HiScoresEditGame, "hiscores.editscores.game.layout", HISCORES_EDIT_GAME_CONTROLS)

#define HISCORES_OPTIONS_CONTROLS(X)                                                                                   \
    X(AUTO_CLEAR, 3202)                                                                                                \
    X(FIRST_WEEK, 3205)                                                                                                \
    X(LAST_WEEK, 3208)                                                                                                 \
    X(NO_NAMES, 3252)                                                                                                  \
    X(FIRST_HELP, 3300)                                                                                                \
    X(LAST_HELP, 3301)
LAYOUT_CONTROLS(HiScoresOptions, "hiscores.options.layout", HISCORES_OPTIONS_CONTROLS)
