# The settings-file reader on arbitrary file contents. IniFile.cpp is compiled into the
# target itself so that the parser gets the fuzzer's coverage instrumentation.
tolvane_add_fuzzer(fuzz_ini_reader
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_ini_reader.cpp ${PROJECT_SOURCE_DIR}/core/IniFile.cpp
    LIBS Qt6::Core PkgConfig::SIMPLEINI)
