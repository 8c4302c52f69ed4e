# The controller's idle, lock and jukebox steps in the real program under
# Xvfb on a machine laid out by tools/make-machine: the attract module after
# six idle ticks (sent by the test, KORBA_IDLE_TICKS=signal), the
# theft-deterrent lock with its hidden corners and PIN, and the simulated
# jukebox's side bar and module.
korba_add_gtest(controller_steps_run_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ControllerStepsRunTest.cpp
  LIBS drawkit testsupport
  DISPLAY)
target_compile_definitions(controller_steps_run_tests PRIVATE KORBA_BIN="$<TARGET_FILE:korba>")
add_dependencies(controller_steps_run_tests korba module_idle module_melvex)
korba_needs_machine_tools(controller_steps_run_tests)
