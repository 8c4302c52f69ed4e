# The high-score tables, play statistics and the name-entry screen.
korba_add_gtest(hiscore_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HiScoreTest.cpp
  LIBS ${KORBA_FRONTEND_OBJECTS} testsupport)
korba_add_gtest(nameentry_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NameEntryTest.cpp
  LIBS ${KORBA_FRONTEND_OBJECTS} testsupport)

# The name entry on a real display: a host runs the pass in a window under a
# private Xvfb on a machine laid out by tools/make-machine; xdotool types.
add_executable(hiscore_screen_host ${CMAKE_CURRENT_LIST_DIR}/HiScoreScreenHost.cpp)
target_link_libraries(hiscore_screen_host PRIVATE ${KORBA_FRONTEND_OBJECTS})
set_target_properties(hiscore_screen_host PROPERTIES ENABLE_EXPORTS ON)
korba_add_gtest(hiscore_screen_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HiScoreScreenTest.cpp
  LIBS testsupport drawkit
  DISPLAY)
target_compile_definitions(hiscore_screen_tests PRIVATE HISCORE_SCREEN_HOST="$<TARGET_FILE:hiscore_screen_host>")
add_dependencies(hiscore_screen_tests hiscore_screen_host)
korba_needs_machine_tools(hiscore_screen_tests)
