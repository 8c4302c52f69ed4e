# The network games menu on the game menu's test world (it borrows the game
# menu's panels and buttons), and the main menu's side bars with content
# packs.
korba_add_gtest(network_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NetworkMenuTest.cpp
  LIBS ${KORBA_FRONTEND_OBJECTS} testsupport frontend_testsupport)
target_include_directories(network_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../gamemenu/tests)

# The game details and the network games menu on the real screen: korba
# under Xvfb on a laid-out machine, a content pack made active by the test.
korba_add_gtest(network_screen_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NetworkScreenTest.cpp
  LIBS testsupport frontend_testsupport
  DISPLAY PROCESSORS 2)
target_compile_definitions(network_screen_tests PRIVATE KORBA_BIN="$<TARGET_FILE:korba>")
target_include_directories(network_screen_tests PRIVATE ${PROJECT_SOURCE_DIR}/frontend/widgets
  ${PROJECT_SOURCE_DIR}/libs/drawkit/includes)
add_dependencies(network_screen_tests korba)
korba_needs_machine_tools(network_screen_tests)
