# Serial line settings and connection control of the monitor frame.
find_package(Qt6 REQUIRED COMPONENTS Test)
tolvane_add_test(NAME test_monitor_lines
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/MonitorFixture.h
        ${CMAKE_CURRENT_LIST_DIR}/MonitorFixture.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_monitor_lines.cpp
    LIBS tolvane_monitor Qt6::Test
    GUI)
