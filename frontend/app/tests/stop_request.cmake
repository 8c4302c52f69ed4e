# The program stopped by SIGTERM in one state after another, under Xvfb on a
# machine laid out by tools/make-machine: every state a test of its own, so a
# parallel run spreads them (scripts/stopround times them).
korba_add_gtest(stop_request_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StopRequestRunTest.cpp
  LIBS drawkit testsupport frontend_testsupport
  DISPLAY)
target_compile_definitions(stop_request_tests PRIVATE KORBA_BIN="$<TARGET_FILE:korba>")
target_include_directories(stop_request_tests PRIVATE ${PROJECT_SOURCE_DIR}/frontend/widgets)
add_dependencies(stop_request_tests korba module_demo module_idle module_melvex backroom quickop)
korba_needs_machine_tools(stop_request_tests)
