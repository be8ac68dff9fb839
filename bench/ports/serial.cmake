# Throughput of the serial port class over a socat pty pair.
add_executable(bench_serial_pty
    ${CMAKE_CURRENT_LIST_DIR}/SerialPtyBench.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/PtyPair.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/TempHome.cpp)
target_link_libraries(bench_serial_pty PRIVATE tolvane_config tolvane_ports)
