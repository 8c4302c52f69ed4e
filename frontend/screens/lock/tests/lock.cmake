# The theft-deterrent lock on a world without a display: its rules (due
# date, stored PIN, pace of guessing) and whole lock screens driven through
# their buttons on the world's virtual clock.
korba_add_gtest(lock_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LockTest.cpp
  LIBS ${KORBA_FRONTEND_OBJECTS} testsupport frontend_testsupport)
