# The VT100 terminal under a flood of text and escape sequences, engine alone and through the
# view (developer "termfast").
add_executable(bench_terminal ${CMAKE_CURRENT_LIST_DIR}/TerminalBench.cpp)
target_link_libraries(bench_terminal PRIVATE tolvane_config tolvane_controls Qt6::Widgets)
