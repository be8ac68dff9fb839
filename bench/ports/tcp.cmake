# TCP loopback throughput through the telnet port (developer "tcp").
add_executable(bench_tcp_throughput TcpThroughputBench.cpp)
target_link_libraries(bench_tcp_throughput PRIVATE tolvane_config tolvane_ports)
