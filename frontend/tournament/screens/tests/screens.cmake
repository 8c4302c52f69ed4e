# The tournament screens' texts and paging, without a display.
korba_add_gtest(ralvo_screen_text_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RalvoTextTest.cpp
  LIBS ${KORBA_FRONTEND_OBJECTS})
