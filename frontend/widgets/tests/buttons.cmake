# Text bitmaps, wipes and fades, and the menu button family.
korba_add_gtest(buttons_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ButtonsTest.cpp
  LIBS ${KORBA_FRONTEND_OBJECTS} testsupport frontend_testsupport)
korba_add_gtest(textbitmaps_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextBitmapsTest.cpp
  LIBS ${KORBA_FRONTEND_OBJECTS} testsupport frontend_testsupport)
