# Send path: notation, frame elements, checksum table, code page.
tolvane_add_test(NAME test_send_text
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_send_text.cpp LIBS tolvane_core)
tolvane_add_test(NAME test_protocol_items
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_protocol_items.cpp LIBS tolvane_core)
tolvane_add_test(NAME test_check_sum_table
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_check_sum_table.cpp LIBS tolvane_core)
tolvane_add_test(NAME test_code_page
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_code_page.cpp LIBS tolvane_core)
