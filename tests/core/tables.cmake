# Menu tables and insertion helpers of the monitor frame.
tolvane_add_test(NAME test_ModemCommands SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_ModemCommands.cpp LIBS tolvane_core)
tolvane_add_test(NAME test_SpecialChars SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_SpecialChars.cpp LIBS tolvane_core)
tolvane_add_test(NAME test_InsertText SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_InsertText.cpp LIBS tolvane_core)
tolvane_add_test(NAME test_LineSettingMenus SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_LineSettingMenus.cpp LIBS tolvane_core)
