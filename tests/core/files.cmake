# Settings file and send item files.
tolvane_add_test(NAME test_IniFile SOURCES ${CMAKE_CURRENT_LIST_DIR}/IniFileTest.cpp LIBS tolvane_core)
tolvane_add_test(NAME test_SendItemFile SOURCES ${CMAKE_CURRENT_LIST_DIR}/SendItemFileTest.cpp LIBS tolvane_core)
