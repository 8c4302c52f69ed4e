# The program itself under Xvfb on a machine laid out by tools/make-machine.
korba_add_gtest(frontend_run_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FrontEndRunTest.cpp
  LIBS drawkit testsupport frontend_testsupport
  DISPLAY)
target_compile_definitions(frontend_run_tests PRIVATE KORBA_BIN="$<TARGET_FILE:korba>")
# The menus' layout constants: the buttons the test touches.
target_include_directories(frontend_run_tests PRIVATE ${PROJECT_SOURCE_DIR}/frontend/widgets)
add_dependencies(frontend_run_tests korba module_demo module_idle module_melvex)
korba_needs_machine_tools(frontend_run_tests)
# Modules that take the machine down: a crash in the entry, a crash and an
# exit() in a constructor, an entry that never returns (the next start must
# name them); and modules that must not be named: one that has the machine
# restart itself, one whose constructor is only slow.
foreach(kind CrashInEntry CrashOnLoad ExitOnLoad HangInEntry Restart SlowOnLoad)
  add_library(test_module_${kind} MODULE ${CMAKE_CURRENT_LIST_DIR}/modules/${kind}Module.cpp)
  set_target_properties(test_module_${kind} PROPERTIES PREFIX "")
  # Built as a module from elsewhere is: a fault is the processor's, not a
  # sanitizer's report and exit.
  target_compile_options(test_module_${kind} PRIVATE -fno-sanitize=all)
  add_dependencies(frontend_run_tests test_module_${kind})
endforeach()
# The stop request it holds out against is the core's.
target_include_directories(test_module_HangInEntry PRIVATE ${PROJECT_SOURCE_DIR}/libs/drawkit/includes)
target_compile_definitions(frontend_run_tests PRIVATE
  CRASH_IN_ENTRY_MODULE="$<TARGET_FILE:test_module_CrashInEntry>"
  CRASH_ON_LOAD_MODULE="$<TARGET_FILE:test_module_CrashOnLoad>"
  EXIT_ON_LOAD_MODULE="$<TARGET_FILE:test_module_ExitOnLoad>"
  HANG_IN_ENTRY_MODULE="$<TARGET_FILE:test_module_HangInEntry>"
  RESTART_MODULE="$<TARGET_FILE:test_module_Restart>"
  SLOW_ON_LOAD_MODULE="$<TARGET_FILE:test_module_SlowOnLoad>")
# A game whose every step pays a credit the watcher is not told of: the
# change a lost display's end must save.
add_library(test_module_PaysEveryFrame MODULE ${CMAKE_CURRENT_LIST_DIR}/modules/PaysEveryFrameModule.cpp)
set_target_properties(test_module_PaysEveryFrame PROPERTIES PREFIX "")
target_compile_options(test_module_PaysEveryFrame PRIVATE -fno-sanitize=all)
target_link_libraries(test_module_PaysEveryFrame PRIVATE drawkit)
add_dependencies(frontend_run_tests test_module_PaysEveryFrame)
target_compile_definitions(frontend_run_tests PRIVATE
  PAYS_EVERY_FRAME_MODULE="$<TARGET_FILE:test_module_PaysEveryFrame>")
