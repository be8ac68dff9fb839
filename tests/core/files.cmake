tolvane_add_test(NAME test_IniFile SOURCES IniFileTest.cpp LIBS tolvane_core)
tolvane_add_test(NAME test_SendItemFile SOURCES SendItemFileTest.cpp LIBS tolvane_core)
