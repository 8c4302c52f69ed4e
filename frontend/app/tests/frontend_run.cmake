# The program itself under Xvfb on a machine laid out by tools/make-machine.
# Its tables restart the machine once a row (the module-fault table has
# eighteen): the safety net a loaded host needs is longer than a screen's.
korba_add_gtest(frontend_run_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FrontEndRunTest.cpp
  LIBS drawkit testsupport frontend_testsupport
  DISPLAY TIMEOUT 900)
target_compile_definitions(frontend_run_tests PRIVATE KORBA_BIN="$<TARGET_FILE:korba>")
# The menus' layout constants: the buttons the test touches.
target_include_directories(frontend_run_tests PRIVATE ${PROJECT_SOURCE_DIR}/frontend/widgets)
add_dependencies(frontend_run_tests korba module_demo module_idle module_melvex)
korba_needs_machine_tools(frontend_run_tests)
# Modules that take the machine down: a crash in the entry, a crash and an
# exit() in a constructor, an entry that never returns, a crash and an
# exit() on a thread of the module's own, a crash in a timer callback or a
# mouse callback it installed (the next start must name them); and modules that must not be
# named: one that has the machine restart itself, one whose constructor is
# only slow.
foreach(kind CrashInEntry CrashOnLoad ExitOnLoad HangInEntry Restart SlowOnLoad TimerCrash MouseCrash LeftThread
    CtorThread LeftCallbacks VanishAfterCheck LateThread)
  add_library(test_module_${kind} MODULE ${CMAKE_CURRENT_LIST_DIR}/modules/${kind}Module.cpp)
  set_target_properties(test_module_${kind} PROPERTIES PREFIX "")
  # Built as a module from elsewhere is: a fault is the processor's, not a
  # sanitizer's report and exit.
  target_compile_options(test_module_${kind} PRIVATE -fno-sanitize=all)
  add_dependencies(frontend_run_tests test_module_${kind})
endforeach()
# A module's own thread that crashes, calls exit(), spends its stack, calls
# _exit(), _Exit() or quick_exit(), crashes after it ignored SIGSEGV or set
# a crash reporter of its own, or has a fault its own handler deals with:
# one source, built once for each.
foreach(fault Crash Exit Overflow QuickExit UnderExit QuickExitCall IgnoreSegv OwnReporter Handled)
  add_library(test_module_Thread${fault} MODULE ${CMAKE_CURRENT_LIST_DIR}/modules/ThreadFaultModule.cpp)
  set_target_properties(test_module_Thread${fault} PROPERTIES PREFIX "")
  target_compile_options(test_module_Thread${fault} PRIVATE -fno-sanitize=all)
  target_compile_definitions(test_module_Thread${fault} PRIVATE THREAD_FAULT_${fault})
  add_dependencies(frontend_run_tests test_module_Thread${fault})
endforeach()
# A static destructor that crashes as the module is unloaded: after every
# load, or only after its game.
foreach(when Check Run)
  add_library(test_module_Dtor${when} MODULE ${CMAKE_CURRENT_LIST_DIR}/modules/DtorFaultModule.cpp)
  set_target_properties(test_module_Dtor${when} PROPERTIES PREFIX "")
  target_compile_options(test_module_Dtor${when} PRIVATE -fno-sanitize=all)
  target_compile_definitions(test_module_Dtor${when} PRIVATE DTOR_FAULT_${when})
  add_dependencies(frontend_run_tests test_module_Dtor${when})
endforeach()
# A plain game, for the cuts of a game's start.
add_dependencies(frontend_run_tests test_module_Entry)
# Their callbacks are installed through the graphics library.
target_link_libraries(test_module_TimerCrash PRIVATE PkgConfig::ALLEGRO)
target_link_libraries(test_module_MouseCrash PRIVATE PkgConfig::ALLEGRO)
target_link_libraries(test_module_LeftCallbacks PRIVATE PkgConfig::ALLEGRO)
# The stop request it holds out against is the core's.
target_include_directories(test_module_HangInEntry PRIVATE ${PROJECT_SOURCE_DIR}/libs/drawkit/includes)
target_compile_definitions(frontend_run_tests PRIVATE
  CRASH_IN_ENTRY_MODULE="$<TARGET_FILE:test_module_CrashInEntry>"
  CRASH_ON_LOAD_MODULE="$<TARGET_FILE:test_module_CrashOnLoad>"
  EXIT_ON_LOAD_MODULE="$<TARGET_FILE:test_module_ExitOnLoad>"
  HANG_IN_ENTRY_MODULE="$<TARGET_FILE:test_module_HangInEntry>"
  RESTART_MODULE="$<TARGET_FILE:test_module_Restart>"
  SLOW_ON_LOAD_MODULE="$<TARGET_FILE:test_module_SlowOnLoad>"
  THREAD_CRASH_MODULE="$<TARGET_FILE:test_module_ThreadCrash>"
  THREAD_EXIT_MODULE="$<TARGET_FILE:test_module_ThreadExit>"
  TIMER_CRASH_MODULE="$<TARGET_FILE:test_module_TimerCrash>"
  MOUSE_CRASH_MODULE="$<TARGET_FILE:test_module_MouseCrash>"
  THREAD_OVERFLOW_MODULE="$<TARGET_FILE:test_module_ThreadOverflow>"
  THREAD_QUICK_EXIT_MODULE="$<TARGET_FILE:test_module_ThreadQuickExit>"
  LEFT_THREAD_MODULE="$<TARGET_FILE:test_module_LeftThread>"
  CTOR_THREAD_MODULE="$<TARGET_FILE:test_module_CtorThread>"
  LEFT_CALLBACKS_MODULE="$<TARGET_FILE:test_module_LeftCallbacks>"
  VANISH_AFTER_CHECK_MODULE="$<TARGET_FILE:test_module_VanishAfterCheck>"
  THREAD_UNDER_EXIT_MODULE="$<TARGET_FILE:test_module_ThreadUnderExit>"
  THREAD_QUICK_EXIT_CALL_MODULE="$<TARGET_FILE:test_module_ThreadQuickExitCall>"
  THREAD_IGNORE_SEGV_MODULE="$<TARGET_FILE:test_module_ThreadIgnoreSegv>"
  THREAD_OWN_REPORTER_MODULE="$<TARGET_FILE:test_module_ThreadOwnReporter>"
  THREAD_HANDLED_MODULE="$<TARGET_FILE:test_module_ThreadHandled>"
  DTOR_CHECK_MODULE="$<TARGET_FILE:test_module_DtorCheck>"
  DTOR_RUN_MODULE="$<TARGET_FILE:test_module_DtorRun>"
  LATE_THREAD_MODULE="$<TARGET_FILE:test_module_LateThread>"
  PLAIN_GAME_MODULE="$<TARGET_FILE:test_module_Entry>")
# A game that pays credits the watcher is not told of, at every step (its
# step waiting on a thread of its own, if asked) or once, then holding half
# through a change: what a lost display's end must save, and must not.
add_library(test_module_PayingGame MODULE ${CMAKE_CURRENT_LIST_DIR}/modules/PayingGameModule.cpp)
set_target_properties(test_module_PayingGame PROPERTIES PREFIX "")
target_compile_options(test_module_PayingGame PRIVATE -fno-sanitize=all)
target_link_libraries(test_module_PayingGame PRIVATE drawkit)
add_dependencies(frontend_run_tests test_module_PayingGame)
target_compile_definitions(frontend_run_tests PRIVATE
  PAYING_GAME_MODULE="$<TARGET_FILE:test_module_PayingGame>")
