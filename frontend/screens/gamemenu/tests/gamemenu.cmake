# The game menu's pages, players buttons, quiz tables and badges on a world
# without a display, driven by a virtual clock.
korba_add_gtest(gamemenu_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameMenuTest.cpp
  LIBS ${KORBA_FRONTEND_OBJECTS} testsupport frontend_testsupport)
