# Terminal view tests (developer "tcp").
tolvane_add_test(NAME test_TerminalView SOURCES TerminalViewTest.cpp LIBS tolvane_controls GUI)
