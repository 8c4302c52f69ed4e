# A large league's start in the real program under Xvfb: the main menu takes
# a player's short tap at once while the ranking trees are still being made.
korba_add_gtest(league_start_run_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LeagueStartRunTest.cpp
  LIBS drawkit testsupport
  DISPLAY)
target_compile_definitions(league_start_run_tests PRIVATE KORBA_BIN="$<TARGET_FILE:korba>"
  TOURNEYSEED_BIN="$<TARGET_FILE:tourneyseed>")
add_dependencies(league_start_run_tests korba tourneyseed)
korba_needs_machine_tools(league_start_run_tests)
