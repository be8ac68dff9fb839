tolvane_add_test(NAME test_TerminalPicture SOURCES ${CMAKE_CURRENT_LIST_DIR}/TerminalPictureTest.cpp
                 LIBS tolvane_controls GUI)
