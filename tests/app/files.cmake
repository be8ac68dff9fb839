# Project information: settings path, version, single instance (with a second process).
add_executable(instance_probe ${CMAKE_CURRENT_LIST_DIR}/instance_probe.cpp)
target_link_libraries(instance_probe PRIVATE tolvane_config tolvane_prjinfo)

tolvane_add_test(NAME test_ProjectInc SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProjectIncTest.cpp LIBS tolvane_prjinfo GUI)
target_compile_definitions(test_ProjectInc PRIVATE
    TOLVANE_INSTANCE_PROBE="$<TARGET_FILE:instance_probe>")
add_dependencies(test_ProjectInc instance_probe)
