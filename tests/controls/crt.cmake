tolvane_add_test(NAME test_kvCrt SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_kvCrt.cpp LIBS tolvane_controls GUI)
tolvane_add_test(NAME test_StringGrid SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_StringGrid.cpp LIBS tolvane_controls GUI)
