tolvane_add_test(NAME test_ReceiveViews SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_ReceiveViews.cpp LIBS tolvane_monitor GUI)
