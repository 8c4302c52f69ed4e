# The main menu's grid, side bars and sparkle on a world without a display.
korba_add_gtest(mainmenu_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainMenuTest.cpp
  LIBS ${KORBA_FRONTEND_OBJECTS} testsupport frontend_testsupport)

# The main menu on the real screen: korba under Xvfb on a laid-out machine.
korba_add_gtest(mainmenu_screen_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainMenuScreenTest.cpp
  LIBS testsupport frontend_testsupport
  DISPLAY)
target_compile_definitions(mainmenu_screen_tests PRIVATE KORBA_BIN="$<TARGET_FILE:korba>")
# The menus' layout constants: the buttons the test touches; the settings
# image's layout, to read the saved language.
target_include_directories(mainmenu_screen_tests PRIVATE ${PROJECT_SOURCE_DIR}/frontend/widgets
  ${PROJECT_SOURCE_DIR}/libs/drawkit/includes)
add_dependencies(mainmenu_screen_tests korba)
korba_needs_machine_tools(mainmenu_screen_tests)

# The price, coin and high-score texts and the code entry's arithmetic.
korba_add_gtest(mainmenu_price_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PriceTextsTest.cpp
  LIBS ${KORBA_FRONTEND_OBJECTS} testsupport frontend_testsupport)
