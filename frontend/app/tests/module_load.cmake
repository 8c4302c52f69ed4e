# Whether a game's module can be run, judged before anything is charged:
# small shared objects stand for a good module, one without its entry and
# one that needs a symbol nobody provides.
foreach(kind Entry NoEntry Unresolved)
  add_library(test_module_${kind} MODULE ${CMAKE_CURRENT_LIST_DIR}/modules/${kind}Module.cpp)
  set_target_properties(test_module_${kind} PROPERTIES PREFIX "")
endforeach()
korba_add_gtest(module_load_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ModuleLoadTest.cpp
  LIBS ${KORBA_FRONTEND_OBJECTS} testsupport)
target_compile_definitions(module_load_tests PRIVATE
  ENTRY_MODULE="$<TARGET_FILE:test_module_Entry>"
  NO_ENTRY_MODULE="$<TARGET_FILE:test_module_NoEntry>"
  UNRESOLVED_MODULE="$<TARGET_FILE:test_module_Unresolved>")
add_dependencies(module_load_tests test_module_Entry test_module_NoEntry test_module_Unresolved)
# The modules it runs find the machine's exported entries in the test
# program, as they find them in the front end (test_module_Restart is built
# with the whole-run tests' modules).
set_target_properties(module_load_tests PROPERTIES ENABLE_EXPORTS ON)
target_compile_definitions(module_load_tests PRIVATE RESTART_MODULE="$<TARGET_FILE:test_module_Restart>")
add_dependencies(module_load_tests test_module_Restart)
# A crash and an exit() on a thread of a module's own, beside the machine's
# own thread faulting (built with the whole-run tests' modules).
target_compile_definitions(module_load_tests PRIVATE
  THREAD_CRASH_MODULE="$<TARGET_FILE:test_module_ThreadCrash>"
  THREAD_EXIT_MODULE="$<TARGET_FILE:test_module_ThreadExit>"
  THREAD_OVERFLOW_MODULE="$<TARGET_FILE:test_module_ThreadOverflow>"
  THREAD_QUICK_EXIT_MODULE="$<TARGET_FILE:test_module_ThreadQuickExit>")
add_dependencies(module_load_tests test_module_ThreadCrash test_module_ThreadExit test_module_ThreadOverflow
  test_module_ThreadQuickExit)
