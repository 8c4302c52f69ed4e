# The main menu's tickers and the jukebox's part of the menu (message,
# volume bar, side bar, list buttons) on a world without a display, with
# the simulated jukebox.
korba_add_gtest(tickers_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TickersTest.cpp
  LIBS ${KORBA_FRONTEND_OBJECTS} testsupport frontend_testsupport)
