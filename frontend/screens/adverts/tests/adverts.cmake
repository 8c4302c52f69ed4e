# The advert show on a world without a display: the table and picture
# checks, the button's count, and whole shows on the world's virtual clock
# with scripted touches.
korba_add_gtest(advert_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AdvertShowTest.cpp
  LIBS ${KORBA_FRONTEND_OBJECTS} testsupport frontend_testsupport)
