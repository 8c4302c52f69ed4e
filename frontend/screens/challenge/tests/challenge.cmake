# The challenge packets on their own (their checks and the fuzz target), and
# the challenge between real front ends under Xvfb.
add_library(challenge_packets STATIC ${CMAKE_CURRENT_LIST_DIR}/../ChallengePackets.cpp)
target_include_directories(challenge_packets PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(challenge_packets PUBLIC wirekit)

korba_add_gtest(challenge_packet_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChallengePacketsTest.cpp
  LIBS challenge_packets)

korba_add_fuzz(challenge_parser SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz/ChallengeParserFuzz.cpp
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/corpus LIBS challenge_packets)

# Two or three front ends at once whose linked play keeps deadlines: the
# run counts for a whole machine, so it never shares one with another.
korba_add_gtest(challenge_run_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChallengeRunTest.cpp
  LIBS drawkit testsupport frontend_testsupport
  DISPLAY PROCESSORS 8)
target_compile_definitions(challenge_run_tests PRIVATE KORBA_BIN="$<TARGET_FILE:korba>")
target_include_directories(challenge_run_tests PRIVATE ${PROJECT_SOURCE_DIR}/frontend/widgets)
add_dependencies(challenge_run_tests korba module_demo module_idle module_melvex)
korba_needs_machine_tools(challenge_run_tests)

korba_add_gtest(tandemix_protocol_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TandemixProtocolTest.cpp
  LIBS ${KORBA_FRONTEND_OBJECTS} testsupport frontend_testsupport)
