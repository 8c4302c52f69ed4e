# Module loading, game runs and the touch calibration.
# Test modules: one that reports and returns what the test asks, the same
# reading the settings file as the operator plug-ins do, one without entry.
foreach(_variant game plugin noentry)
  add_library(gamerun_module_${_variant} MODULE ${CMAKE_CURRENT_LIST_DIR}/GameRunTestModule.cpp)
  set_target_properties(gamerun_module_${_variant} PROPERTIES PREFIX "" OUTPUT_NAME gamerun_${_variant})
  target_link_libraries(gamerun_module_${_variant} PRIVATE drawkit)
  target_compile_definitions(gamerun_module_${_variant} PRIVATE MODULE_TAG="${_variant}")
endforeach()
target_compile_definitions(gamerun_module_plugin PRIVATE READS_SETTINGS)
target_compile_definitions(gamerun_module_noentry PRIVATE NO_ENTRY)

korba_add_gtest(gamerun_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameRunTest.cpp
  LIBS ${KORBA_FRONTEND_OBJECTS} testsupport)
target_compile_definitions(gamerun_tests PRIVATE
  GAMERUN_MODULE_GAME="$<TARGET_FILE:gamerun_module_game>"
  GAMERUN_MODULE_PLUGIN="$<TARGET_FILE:gamerun_module_plugin>"
  GAMERUN_MODULE_NOENTRY="$<TARGET_FILE:gamerun_module_noentry>")
add_dependencies(gamerun_tests gamerun_module_game gamerun_module_plugin gamerun_module_noentry)

# The calibration's arithmetic and file, offline.
korba_add_gtest(calibration_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CalibrationTest.cpp
  LIBS ${KORBA_FRONTEND_OBJECTS} testsupport)

# The calibration on a real screen: a small host starts the core in window
# mode on a laid-out machine and runs the calibration the way the front end's
# module run does; the test touches it through the X pointer.
# It needs nothing of the menus, so it is built from the calibration alone.
add_executable(calibration_host ${CMAKE_CURRENT_LIST_DIR}/CalibrationHost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../Calibration.cpp)
target_include_directories(calibration_host PRIVATE ${CMAKE_CURRENT_LIST_DIR}/.. ${CMAKE_CURRENT_LIST_DIR}/../../base)
target_link_libraries(calibration_host PRIVATE drawkit)
korba_add_gtest(calibration_screen_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CalibrationScreenTest.cpp
  LIBS drawkit testsupport
  DISPLAY)
target_compile_definitions(calibration_screen_tests PRIVATE CALIBRATION_HOST="$<TARGET_FILE:calibration_host>")
add_dependencies(calibration_screen_tests calibration_host)
korba_needs_machine_tools(calibration_screen_tests)
