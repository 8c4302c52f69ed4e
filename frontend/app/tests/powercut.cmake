# The program killed at random instants while coins arrive, restarted each
# time: a short round on every test run, a long one on demand
# (scripts/powercut).
korba_add_gtest(powercut_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PowerCutHarness.cpp
  LIBS drawkit testsupport frontend_testsupport
  DISPLAY)
target_compile_definitions(powercut_tests PRIVATE KORBA_BIN="$<TARGET_FILE:korba>")
# The menus' layout constants: the buttons the game round touches.
target_include_directories(powercut_tests PRIVATE ${PROJECT_SOURCE_DIR}/frontend/widgets)
add_dependencies(powercut_tests korba module_demo module_idle module_melvex quickop backroom)
korba_needs_machine_tools(powercut_tests)
