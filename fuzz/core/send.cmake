# Send path: any bytes through the notation, the frame and the checksum table; any bytes
# through the code page.
tolvane_add_fuzzer(fuzz_send_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_send_text.cpp LIBS tolvane_core)
tolvane_add_fuzzer(fuzz_code_page SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_code_page.cpp LIBS tolvane_core)
