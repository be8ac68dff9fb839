# Serial port, port map, activity log and status lights; real ptys from socat.
tolvane_add_test(NAME test_SerialPort
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SerialPortTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SerialFixture.h
    LIBS tolvane_ports)
tolvane_add_test(NAME test_PortMap
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PortMapTest.cpp
    LIBS tolvane_ports)
tolvane_add_test(NAME test_TraceLog
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TraceLogTest.cpp
    LIBS tolvane_ports)
tolvane_add_test(NAME test_StatusLightController
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/StatusLightControllerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SerialFixture.h
    LIBS tolvane_ports)
