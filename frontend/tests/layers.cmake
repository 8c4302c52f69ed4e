# The front end's layers depend only downwards: no layer's objects use what a
# higher layer defines (the core's check, run on the front end's object
# libraries), and no area includes a header of an area it does not see.
add_test(NAME frontend_layers
  COMMAND sh ${PROJECT_SOURCE_DIR}/libs/drawkit/tests/check-layers.sh ${CMAKE_NM}
    ${CMAKE_CURRENT_BINARY_DIR}/frontend-layers.txt)
add_test(NAME frontend_includes
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/check-includes.sh ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_BINARY_DIR}/frontend-areas.txt)
# The include check itself catches an upward include (a fixture of two
# areas whose lower one includes the higher one's header).
add_test(NAME frontend_includes_catch_upward
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/check-includes.sh ${CMAKE_CURRENT_LIST_DIR}/upward-fixture
    ${CMAKE_CURRENT_LIST_DIR}/upward-fixture/areas.txt)
set_tests_properties(frontend_includes_catch_upward PROPERTIES
  PASS_REGULAR_EXPRESSION "area low includes High.h of area high \\(in: low/Low.cpp\\)")
# Screen areas are folders side by side: one that includes its sibling's
# header is caught, while the area that names their parent folder sees both.
add_test(NAME frontend_includes_catch_sibling
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/check-includes.sh ${CMAKE_CURRENT_LIST_DIR}/sibling-fixture
    ${CMAKE_CURRENT_LIST_DIR}/sibling-fixture/areas.txt)
set_tests_properties(frontend_includes_catch_sibling PROPERTIES
  PASS_REGULAR_EXPRESSION "area left includes Right.h of area right \\(in: screens/left/Left.cpp\\)"
  FAIL_REGULAR_EXPRESSION "area top includes")
