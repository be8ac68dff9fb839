# The program's own look: colour sets, gradient buttons, palette and framed panels, pictures.
tolvane_add_test(NAME test_look_paint SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_look_paint.cpp LIBS tolvane_controls GUI)
tolvane_add_test(NAME test_kvGradiClrs SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_kvGradiClrs.cpp LIBS tolvane_controls Qt6::Test GUI)
tolvane_add_test(NAME test_kvGradiBtn SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_kvGradiBtn.cpp LIBS tolvane_controls Qt6::Test GUI)
tolvane_add_test(NAME test_kvGradiSpeedBtn SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_kvGradiSpeedBtn.cpp LIBS tolvane_controls Qt6::Test GUI)
tolvane_add_test(NAME test_kvPanels SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_kvPanels.cpp LIBS tolvane_controls GUI)
tolvane_add_test(NAME test_look_icons SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_look_icons.cpp LIBS tolvane_controls GUI)
