# The tournament screens' texts and paging, without a display.
korba_add_gtest(ralvo_screen_text_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RalvoTextTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TournamentPhrasesTest.cpp
  LIBS ${KORBA_FRONTEND_OBJECTS})
# The phrases the screens look up, against the table the machine is made with.
target_include_directories(ralvo_screen_text_tests PRIVATE ${PROJECT_SOURCE_DIR}/libs/testsupport)
target_compile_definitions(ralvo_screen_text_tests PRIVATE MAKE_COREDATA="$<TARGET_FILE:make-coredata>")
add_dependencies(ralvo_screen_text_tests make-coredata)

# The tournament menu in the running front end under Xvfb, tables seeded.
korba_add_gtest(tournament_menu_screen_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TournamentMenuScreenTest.cpp
  LIBS testsupport ralvo_objects drawkit
  DISPLAY)
target_include_directories(tournament_menu_screen_tests PRIVATE ${PROJECT_SOURCE_DIR}/frontend/tournament)
target_compile_definitions(tournament_menu_screen_tests PRIVATE KORBA_BIN="$<TARGET_FILE:korba>"
  DBFDUMP_PATH="$<TARGET_FILE:dbfdump>")
add_dependencies(tournament_menu_screen_tests korba dbfdump module_demo module_idle)
korba_needs_machine_tools(tournament_menu_screen_tests)

# The login screen's decisions, without a display.
korba_add_gtest(ralvo_login_rules_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RalvoLoginRulesTest.cpp
  LIBS ${KORBA_FRONTEND_OBJECTS})

# The tournament login in the running front end under Xvfb, tables seeded.
# Each runs korba and its own X server: it counts for two processors.
korba_add_gtest(tournament_login_screen_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LoginScreenRunTest.cpp
  LIBS testsupport ralvo_objects drawkit
  DISPLAY PROCESSORS 2)
target_include_directories(tournament_login_screen_tests PRIVATE ${PROJECT_SOURCE_DIR}/frontend/tournament)
target_compile_definitions(tournament_login_screen_tests PRIVATE KORBA_BIN="$<TARGET_FILE:korba>"
  DBFDUMP_PATH="$<TARGET_FILE:dbfdump>")
add_dependencies(tournament_login_screen_tests korba dbfdump)
korba_needs_machine_tools(tournament_login_screen_tests)
# Leaving the tournament screens through the shared buttons, and the rankings
# list across the menu's screen change and the game pop-up's depths painted into
# memory, without a display.
korba_add_gtest(ralvo_leave_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RalvoLeaveTest.cpp ${CMAKE_CURRENT_LIST_DIR}/RalvoRankingsListTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RalvoGameWindowTest.cpp
  LIBS ${KORBA_FRONTEND_OBJECTS} testsupport frontend_testsupport)

# The rules and help texts the service sends, under any bytes.
korba_add_fuzz(ralvo_text SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz/RalvoTextFuzz.cpp
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/corpus LIBS ${KORBA_FRONTEND_OBJECTS})

