find_package(Qt6 REQUIRED COMPONENTS Test)
tolvane_add_test(NAME test_monitor
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/MonitorFixture.h
        ${CMAKE_CURRENT_LIST_DIR}/MonitorFixture.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_monitor_settings.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_monitor_send.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_monitor_flood.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_receive_backlog.cpp
    LIBS tolvane_monitor Qt6::Test
    GUI)
