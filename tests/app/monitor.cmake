find_package(Qt6 REQUIRED COMPONENTS Test)
tolvane_add_test(NAME test_main_window
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_main_window.cpp
    LIBS tolvane_app Qt6::Test
    GUI)
target_compile_definitions(test_main_window PRIVATE TOLVANE_EXE="$<TARGET_FILE:tolvane>")
add_dependencies(test_main_window tolvane)
