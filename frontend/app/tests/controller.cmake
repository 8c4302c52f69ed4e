# The menu controller on a menu world without a display: category look-up,
# simulated play, screen changes, request flags, service keys, the exit
# marker and the tournament check against real table files.
korba_add_gtest(controller_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ControllerTest.cpp
  LIBS ${KORBA_FRONTEND_OBJECTS} testsupport frontend_testsupport)
