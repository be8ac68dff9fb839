# Send items, automatic sending, modem commands and the insertion helpers of the monitor frame.
find_package(Qt6 REQUIRED COMPONENTS Test)
tolvane_add_test(NAME test_monitor_items
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/MonitorFixture.h
        ${CMAKE_CURRENT_LIST_DIR}/MonitorFixture.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ItemsFixture.h
        ${CMAKE_CURRENT_LIST_DIR}/ItemsFixture.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_send_items.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_auto_send.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_modem_commands.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_insert_text.cpp
    LIBS tolvane_monitor Qt6::Test
    GUI)
