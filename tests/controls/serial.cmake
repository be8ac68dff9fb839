tolvane_add_test(NAME test_StatusLight
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/StatusLightTest.cpp
    LIBS tolvane_controls GUI)
