# The ASCII table window opened from the main window's tool bar.
find_package(Qt6 REQUIRED COMPONENTS Test)
tolvane_add_test(NAME test_ascii_toolbar
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_ascii_toolbar.cpp
    LIBS tolvane_app Qt6::Test
    GUI)
