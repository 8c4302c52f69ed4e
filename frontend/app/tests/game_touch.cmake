# Brisk taps into the sample game on the real program, under Xvfb on a
# machine laid out by tools/make-machine.
korba_add_gtest(game_touch_run_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameTouchRunTest.cpp
  LIBS drawkit testsupport frontend_testsupport
  DISPLAY)
target_compile_definitions(game_touch_run_tests PRIVATE KORBA_BIN="$<TARGET_FILE:korba>")
target_include_directories(game_touch_run_tests PRIVATE ${PROJECT_SOURCE_DIR}/frontend/widgets)
add_dependencies(game_touch_run_tests korba module_demo module_idle)
korba_needs_machine_tools(game_touch_run_tests)
