# The About box as the main window's tool bar opens it.
find_package(Qt6 REQUIRED COMPONENTS Test)
tolvane_add_test(NAME test_AboutMe SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_AboutMe.cpp LIBS tolvane_app Qt6::Test GUI)
