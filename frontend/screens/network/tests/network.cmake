# The network games menu on the game menu's test world (it borrows the game
# menu's panels and buttons), and the main menu's side bars with content
# packs.
korba_add_gtest(network_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NetworkMenuTest.cpp
  LIBS ${KORBA_FRONTEND_OBJECTS} testsupport frontend_testsupport)
target_include_directories(network_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../gamemenu/tests)
