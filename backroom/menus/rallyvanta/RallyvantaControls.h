// The control ids of the tournament category's layouts, named once for the
// screens that load them (LayoutControls.h).
#pragma once
#include "LayoutControls.h"

// Each list holds pairs of a name and a control id, and the ids must agree with those in the
// layout file named beside the list. Names and numbers are unique only within one list: 4301 is
// both OWN_PROVIDER and FIRST_ITEM, and 9500 is both CONFIRM and FIRST_LINE, so a control is
// always named together with its layout. A FIRST_ id starts a run that code reaches by adding an
// index. The columns of the phone list start at 9450, 9460 and 9470, so more than 10 rows would
// run one column into the next.
#define RALLYVANTA_FRAME_CONTROLS(X) X(BACK, 2200)
// Ties a list to its layout file under one name, which screens use as a namespace:
// RallyvantaFrame::BACK is 2200, and LAYOUT is the file name handed to the loader. Code also
// relies on distances between ids. The hour buttons must stay consecutive from 3201 to 3224,
// because the hour is the id less FIRST_HOUR. ACCEPT and DECLINE must stay neighbours, because one
// handler is registered for the range from the first to the second. The log's columns lie 100
// apart, which limits it to 100 calls before times run into dates.
LAYOUT_CONTROLS(RallyvantaFrame, "rallyvanta.layout", RALLYVANTA_FRAME_CONTROLS)

#define RALLYVANTA_MAIN_CONTROLS(X)                                                                                    \
    X(DIALUP, 3201)                                                                                                    \
    X(GENERAL_INFO, 3202)                                                                                              \
    X(CONNECTION_LOG, 3203)                                                                                            \
    X(UPDATE_TIME, 3204)                                                                                               \
    X(UPDATE_NOW, 3250)                                                                                                \
    X(CLEAR_TABLES, 3251)
LAYOUT_CONTROLS(RallyvantaMain, "rallyvanta.main.layout", RALLYVANTA_MAIN_CONTROLS)

// The buttons are also the ids of the screens they open.
#define RALLYVANTA_DIALUP_MAIN_CONTROLS(X)                                                                             \
    X(SHOW_ACCESS, 4220)                                                                                               \
    X(SHOW_USER, 4221)                                                                                                 \
    X(SHOW_PASSWORD, 4222)                                                                                             \
    X(SHOW_SERVER, 4223)                                                                                               \
    X(SHOW_DNS, 4224)                                                                                                  \
    X(INITIAL_CONNECTION, 4300)                                                                                        \
    X(OWN_PROVIDER, 4301)                                                                                              \
    X(DIALING_OPTIONS, 4302)
LAYOUT_CONTROLS(RallyvantaDialUpMain, "rallyvanta.dialupnetwork.main.layout", RALLYVANTA_DIALUP_MAIN_CONTROLS)

#define RALLYVANTA_INITIAL_CONNECTION_CONTROLS(X)                                                                      \
    X(START, 4201)                                                                                                     \
    X(CANCEL, 4202)
LAYOUT_CONTROLS(RallyvantaInitialConnection, "rallyvanta.dialupnetwork.initialconnection.layout",
    RALLYVANTA_INITIAL_CONNECTION_CONTROLS)

// The stored items every second id from FIRST_ITEM to LAST_ITEM; the
// keyboard's keys from FIRST_KEY.
#define RALLYVANTA_OWN_PROVIDER_CONTROLS(X)                                                                            \
    X(FIRST_ITEM, 4301)                                                                                                \
    X(LAST_ITEM, 4311)                                                                                                 \
    X(PROMPT, 4312)                                                                                                    \
    X(VALUE, 4313)                                                                                                     \
    X(FIRST_KEY, 4400)                                                                                                 \
    X(DONE, 4500)                                                                                                      \
    X(CURSOR_TIMER, 4900)
LAYOUT_CONTROLS(RallyvantaOwnProvider, "rallyvanta.dialupnetwork.usemyownisp.layout", RALLYVANTA_OWN_PROVIDER_CONTROLS)

// Each row: its button, number, place and rest, from the FIRST_ ids on.
#define RALLYVANTA_PHONE_LIST_CONTROLS(X)                                                                              \
    X(FIRST_ROW, 9400)                                                                                                 \
    X(FIRST_NUMBER, 9450)                                                                                              \
    X(FIRST_PLACE, 9460)                                                                                               \
    X(FIRST_REST, 9470)                                                                                                \
    X(CONFIRM, 9500)                                                                                                   \
    X(SCROLL_UP, 9501)                                                                                                 \
    X(SCROLL_DOWN, 9502)
LAYOUT_CONTROLS(RallyvantaPhoneList, "rallyvanta.dialupnetwork.phonelist.layout", RALLYVANTA_PHONE_LIST_CONTROLS)

#define RALLYVANTA_BILL_INFO_CONTROLS(X)                                                                               \
    X(FIRST_LINE, 9500)                                                                                                \
    X(ACCEPT, 9401)                                                                                                    \
    X(DECLINE, 9402)
LAYOUT_CONTROLS(RallyvantaBillInfo, "rallyvanta.dialupnetwork.billinfo.layout", RALLYVANTA_BILL_INFO_CONTROLS)

#define RALLYVANTA_GENERAL_INFO_CONTROLS(X)                                                                            \
    X(FIRST_LOCATION_LINE, 3121)                                                                                       \
    X(ATTEMPT_TIME, 3211)                                                                                              \
    X(ATTEMPT_DATE, 3212)                                                                                              \
    X(ATTEMPT_RESULT, 3213)                                                                                            \
    X(SUCCESS_TIME, 3221)                                                                                              \
    X(SUCCESS_DATE, 3222)                                                                                              \
    X(HELP, 3500)
LAYOUT_CONTROLS(RallyvantaGeneralInfo, "rallyvanta.generalinfo.layout", RALLYVANTA_GENERAL_INFO_CONTROLS)

// One line per logged call: its time, date and result from the FIRST_ ids on.
#define RALLYVANTA_CONNECTION_LOG_CONTROLS(X)                                                                          \
    X(FIRST_TIME, 3100)                                                                                                \
    X(FIRST_DATE, 3200)                                                                                                \
    X(FIRST_RESULT, 3300)
LAYOUT_CONTROLS(RallyvantaConnectionLog, "rallyvanta.connectionlog.layout", RALLYVANTA_CONNECTION_LOG_CONTROLS)

// One button per hour of the day.
#define RALLYVANTA_UPDATE_TIME_CONTROLS(X)                                                                             \
    X(FIRST_HOUR, 3201)                                                                                                \
    X(LAST_HOUR, 3224)
LAYOUT_CONTROLS(RallyvantaUpdateTime, "rallyvanta.setupdatetime.layout", RALLYVANTA_UPDATE_TIME_CONTROLS)

// TITLE is the quick menu's title over the screen.
#define RALLYVANTA_UPDATE_NOW_CONTROLS(X) X(TITLE, 3000)
LAYOUT_CONTROLS(RallyvantaUpdateNow, "rallyvanta.updatefromserver.layout", RALLYVANTA_UPDATE_NOW_CONTROLS)

#define RALLYVANTA_CLEAR_TABLES_CONTROLS(X)                                                                            \
    X(TOURNAMENTS, 3301)                                                                                               \
    X(PLAYERS, 3311)                                                                                                   \
    X(LOCATIONS, 3321)                                                                                                 \
    X(GO, 3400)                                                                                                        \
    X(CANCEL, 3401)
LAYOUT_CONTROLS(RallyvantaClearTables, "rallyvanta.cleardatabase.layout", RALLYVANTA_CLEAR_TABLES_CONTROLS)
