tolvane_add_test(NAME test_CrtLayout SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_CrtLayout.cpp LIBS tolvane_core)
tolvane_add_test(NAME test_CrtScreen SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_CrtScreen.cpp LIBS tolvane_core)
