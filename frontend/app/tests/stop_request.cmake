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
# A game module that holds the check's load (or its unload) until the test
# lets it go, noting every load and its entry: a stop request at that step
# must leave the play uncharged and the module neither loaded again nor run.
add_library(test_module_HoldStart MODULE ${CMAKE_CURRENT_LIST_DIR}/modules/HoldStartModule.cpp)
set_target_properties(test_module_HoldStart PROPERTIES PREFIX "")
target_compile_options(test_module_HoldStart PRIVATE -fno-sanitize=all)
add_dependencies(stop_request_tests test_module_HoldStart)
target_compile_definitions(stop_request_tests PRIVATE HOLD_START_MODULE="$<TARGET_FILE:test_module_HoldStart>")
