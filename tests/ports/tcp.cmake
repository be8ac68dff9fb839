# TCP port, telnet and terminal engine tests (developer "tcp").
tolvane_add_test(NAME test_TelnetCodec SOURCES TelnetCodecTest.cpp LIBS tolvane_ports)
tolvane_add_test(NAME test_WsAddress SOURCES WsAddressTest.cpp LIBS tolvane_ports)
tolvane_add_test(NAME test_WinsockPort SOURCES WinsockPortTest.cpp LIBS tolvane_ports)
tolvane_add_test(NAME test_TerminalEngine SOURCES TerminalEngineTest.cpp LIBS tolvane_ports)
