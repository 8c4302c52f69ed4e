# The advert show on a world without a display: the table and picture
# checks, the button's count, and whole shows on the world's virtual clock
# with scripted touches.
korba_add_gtest(advert_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AdvertShowTest.cpp
  LIBS ${KORBA_FRONTEND_OBJECTS} testsupport frontend_testsupport)

# Advert tables and IMG headers of any bytes.
korba_add_fuzz(advert_table SOURCE ${CMAKE_CURRENT_LIST_DIR}/AdvertTableFuzz.cpp
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus LIBS machineroot)
target_sources(advert_table_replay PRIVATE ${PROJECT_SOURCE_DIR}/frontend/screens/adverts/AdvertTable.cpp)
target_include_directories(advert_table_replay PRIVATE ${PROJECT_SOURCE_DIR}/frontend/screens/adverts)
