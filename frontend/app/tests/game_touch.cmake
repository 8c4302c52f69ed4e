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
# A game that calls the core's own waits for a touch or a key between its
# frames, installed in a test's machine in place of the sample game.
add_library(test_module_KeyWait MODULE ${CMAKE_CURRENT_LIST_DIR}/modules/KeyWaitModule.cpp)
set_target_properties(test_module_KeyWait PROPERTIES PREFIX "")
target_link_libraries(test_module_KeyWait PRIVATE drawkit)
add_dependencies(game_touch_run_tests test_module_KeyWait)
target_compile_definitions(game_touch_run_tests PRIVATE KEY_WAIT_MODULE="$<TARGET_FILE:test_module_KeyWait>")
