// The control ids of the books category's layouts, named once for the
// screens that load them (LayoutControls.h).
#pragma once
#include "LayoutControls.h"

// Each list hands its name and id pairs to the macro passed as X. A name beginning with FIRST is
// the base of a run: screens add row and part offsets to it, so the ids it reaches must stay free
// although no name shows them. Twelve months of three texts run from 4110 to 4145, short of
// DATE_TEXT at 4150, and four tournaments from 4160 to 4167. Four fee rows end at 4132, below
// PREVIOUS_PAGE at 4200; six selection rows end at 9452, below SELECT_PREVIOUS at 9500.
#define BOOKS_FRAME_CONTROLS(X) X(BACK, 2200)
// The first argument names a namespace that holds the ids and, as LAYOUT, the layout's name. Lists
// can therefore repeat names and numbers: BACK is 2200 here and 4201 in the tournament books, and
// 4201 is also NEXT_PAGE on the fees screen. Lists that one source file opens together with using
// directives, as the three settlement lists are, need distinct control names, or a plain use of
// the name becomes ambiguous. LAYOUT is in each of them, which is why those screens write it with
// its namespace.
LAYOUT_CONTROLS(BooksFrame, "books.layout", BOOKS_FRAME_CONTROLS)

#define BOOKS_MAIN_CONTROLS(X)                                                                                         \
    X(TO_DISPLAY, 3201)                                                                                                \
    X(TO_SETTLEMENT, 3202)
LAYOUT_CONTROLS(BooksMain, "books.main.layout", BOOKS_MAIN_CONTROLS)

// Game rows: texts from FIRST_ROW_TEXT, buttons from FIRST_ROW_BUTTON; coin
// rows every ten ids from FIRST_COIN_ROW; sources every third id from
// FIRST_SOURCE.
#define BOOKS_DISPLAY_MAIN_CONTROLS(X)                                                                                 \
    X(LIFETIME_ARM, 4199)                                                                                              \
    X(AMUSEMENT_CURRENT, 4211)                                                                                         \
    X(AMUSEMENT_LIFETIME, 4212)                                                                                        \
    X(TOURNAMENT_HEADING, 4220)                                                                                        \
    X(TOURNAMENT_CURRENT, 4221)                                                                                        \
    X(TOURNAMENT_LIFETIME, 4222)                                                                                       \
    X(JUKEBOX_CURRENT, 4231)                                                                                           \
    X(JUKEBOX_LIFETIME, 4232)                                                                                          \
    X(FIRST_ROW_TEXT, 4303)                                                                                            \
    X(FIRST_ROW_BUTTON, 4351)                                                                                          \
    X(COIN_HEADING_CURRENT, 4400)                                                                                      \
    X(COIN_HEADING_LIFETIME, 4401)                                                                                     \
    X(FIRST_COIN_ROW, 4410)                                                                                            \
    X(FIRST_SOURCE, 4501)                                                                                              \
    X(NEXT_PAGE, 4600)                                                                                                 \
    X(SORT_BUTTON, 4601)                                                                                               \
    X(CLEAR_BUTTON, 4602)                                                                                              \
    X(TO_TOURNAMENT, 4603)
LAYOUT_CONTROLS(BooksDisplayMain, "books.booksdisplay.main.layout", BOOKS_DISPLAY_MAIN_CONTROLS)

// Player rows every ten ids from FIRST_PLAYER_ROW.
#define BOOKS_EXGAMEINFO_CONTROLS(X)                                                                                   \
    X(TITLE, 9400)                                                                                                     \
    X(FIRST_PLAYER_ROW, 9410)                                                                                          \
    X(LINK_ROW, 9450)                                                                                                  \
    X(TOTAL_ROW, 9460)                                                                                                 \
    X(SHORTEST_ROW, 9470)                                                                                              \
    X(AVERAGE_ROW, 9480)                                                                                               \
    X(LONGEST_ROW, 9490)                                                                                               \
    X(CLOSE, 9500)
LAYOUT_CONTROLS(BooksExGameInfo, "books.booksdisplay.exgameinfo.layout", BOOKS_EXGAMEINFO_CONTROLS)

#define BOOKS_RALLYVANTA_CONTROLS(X)                                                                                   \
    X(LIFETIME_TEXT, 4100)                                                                                             \
    X(FIRST_MONTH, 4110)                                                                                               \
    X(DATE_TEXT, 4150)                                                                                                 \
    X(FIRST_TOURNAMENT, 4160)                                                                                          \
    X(BACK, 4201)                                                                                                      \
    X(SCROLL_UP, 4202)                                                                                                 \
    X(SCROLL_DOWN, 4203)
LAYOUT_CONTROLS(BooksRallyvanta, "books.booksdisplay.rallyvanta.layout", BOOKS_RALLYVANTA_CONTROLS)

#define BOOKS_SETTLEMENT_MAIN_CONTROLS(X)                                                                              \
    X(AM_REVENUE, 4401)                                                                                                \
    X(AM_PERCENT, 4405)                                                                                                \
    X(AM_SHARE, 4406)                                                                                                  \
    X(RV_REVENUE, 4411)                                                                                                \
    X(RV_PERCENT, 4415)                                                                                                \
    X(RV_SHARE, 4416)                                                                                                  \
    X(TO_FEES, 4420)                                                                                                   \
    X(FEE_TOTAL, 4421)                                                                                                 \
    X(FEE_DEDUCTED, 4422)                                                                                              \
    X(NET_TEXT, 4431)                                                                                                  \
    X(KEPT_TEXT, 4433)
LAYOUT_CONTROLS(BooksSettlementMain, "books.cashsettlement.main.layout", BOOKS_SETTLEMENT_MAIN_CONTROLS)

// Fee rows every ten ids from FIRST_FEE_NAME: name, value, the value's
// button.
#define BOOKS_SETTLEMENT_FEES_CONTROLS(X)                                                                              \
    X(FIRST_FEE_NAME, 4100)                                                                                            \
    X(PREVIOUS_PAGE, 4200)                                                                                             \
    X(NEXT_PAGE, 4201)                                                                                                 \
    X(SELECT_FEES, 4202)                                                                                               \
    X(FEES_TOTAL, 4302)
LAYOUT_CONTROLS(BooksSettlementFees, "books.cashsettlement.fees.layout", BOOKS_SETTLEMENT_FEES_CONTROLS)

// Rows every ten ids from FIRST_SELECT_ROW: box, name, toggle.
#define BOOKS_SETTLEMENT_SELECTION_CONTROLS(X)                                                                         \
    X(FIRST_SELECT_ROW, 9400)                                                                                          \
    X(SELECT_PREVIOUS, 9500)                                                                                           \
    X(SELECT_CLOSE, 9501)                                                                                              \
    X(SELECT_NEXT, 9502)
LAYOUT_CONTROLS(
    BooksSettlementSelection, "books.cashsettlement.fees.selection.layout", BOOKS_SETTLEMENT_SELECTION_CONTROLS)
