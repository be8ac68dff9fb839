# The ASCII table window and the address dialog.
tolvane_add_test(NAME test_ascii SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_ascii.cpp LIBS tolvane_app Qt6::Test GUI)
tolvane_add_test(NAME test_GetIpAddress SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_GetIpAddress.cpp LIBS tolvane_app Qt6::Test GUI)
