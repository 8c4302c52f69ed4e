# The screen registry, linked from the same objects the program runs.
korba_add_gtest(screen_registry_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScreenRegistryTest.cpp
  LIBS ${KORBA_FRONTEND_OBJECTS} testsupport)
