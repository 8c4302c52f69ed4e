# The credits display, prices, language names and the credits screen on a
# real menu world without a display. The phrase table writer of the content
# tools makes the test's own translated table.
korba_add_gtest(credits_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CreditsTest.cpp ${CMAKE_SOURCE_DIR}/tools/coredata/DbfWriter.cpp
  LIBS ${KORBA_FRONTEND_OBJECTS} testsupport frontend_testsupport)
target_include_directories(credits_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/coredata)
# The credits text, a game's help text and the content price file under any
# bytes, the texts through the text engine.
korba_add_fuzz(menu_texts SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz/MenuTextsFuzz.cpp
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/menu_texts_corpus LIBS ${KORBA_FRONTEND_OBJECTS} testsupport)
