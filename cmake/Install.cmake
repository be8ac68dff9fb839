# What "cmake --install" and the Debian package put where: the program, its desktop entry and
# icons, the AppStream data, the man page and the documentation.
include(GNUInstallDirs)
find_package(Qt6 REQUIRED COMPONENTS Svg)
find_program(TOLVANE_GROFF groff REQUIRED)

# The icon files are painted by the code that paints the window icon, so the picture has one
# source.
set(TOLVANE_ICON_SIZES 16 22 24 32 48 64 128 256)
add_executable(tolvane_icon_export data/IconExport.cpp controls/Icons.cpp controls/Icons.h)
target_link_libraries(tolvane_icon_export PRIVATE tolvane_config Qt6::Gui Qt6::Svg)

set(TOLVANE_ICON_DIR ${CMAKE_CURRENT_BINARY_DIR}/icons)
set(TOLVANE_ICON_FILES ${TOLVANE_ICON_DIR}/tolvane.svg)
foreach(size IN LISTS TOLVANE_ICON_SIZES)
    list(APPEND TOLVANE_ICON_FILES ${TOLVANE_ICON_DIR}/tolvane-${size}.png)
endforeach()
add_custom_command(OUTPUT ${TOLVANE_ICON_FILES}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TOLVANE_ICON_DIR}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:tolvane_icon_export> ${TOLVANE_ICON_DIR} ${TOLVANE_ICON_SIZES}
    DEPENDS tolvane_icon_export
    COMMENT "Painting the program icon files"
    VERBATIM)

# The man page as plain text, for the documentation folder.
set(TOLVANE_MAN_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/data/tolvane.1)
set(TOLVANE_MAN_TEXT ${CMAKE_CURRENT_BINARY_DIR}/tolvane.1.txt)
add_custom_command(OUTPUT ${TOLVANE_MAN_TEXT}
    COMMAND sh -c "\"$0\" -t -man -Tutf8 -P-cbou \"$1\" > \"$2\""
            ${TOLVANE_GROFF} ${TOLVANE_MAN_SOURCE} ${TOLVANE_MAN_TEXT}
    DEPENDS ${TOLVANE_MAN_SOURCE}
    COMMENT "Rendering the man page as text"
    VERBATIM)
add_custom_target(tolvane_install_data ALL DEPENDS ${TOLVANE_ICON_FILES} ${TOLVANE_MAN_TEXT})

set(TOLVANE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tolvane)
install(TARGETS tolvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/tolvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/tolvane.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${TOLVANE_ICON_DIR}/tolvane.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS TOLVANE_ICON_SIZES)
    install(FILES ${TOLVANE_ICON_DIR}/tolvane-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME tolvane.png)
endforeach()
install(FILES data/tolvane.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md ${TOLVANE_MAN_TEXT} DESTINATION ${TOLVANE_DOC_DIR})

# "cpack -G DEB" makes tolvane_<version>_<arch>.deb. The run-time libraries found by
# dpkg-shlibdeps join the ones named here; the font is loaded by name, so no tool finds it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_VENDOR "Tolvane developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "test serial ports and TCP links by hand")
set(CPACK_PACKAGE_DESCRIPTION
    "Two independent monitors side by side, each driving a serial port or a TCP client or\n"
    "server (telnet rules), sending framed data written in a small notation and showing what\n"
    "comes back as text, hexadecimal, a byte grid and a VT100 view.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tolvane developers")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6core6, libqt6gui6, libqt6widgets6, libqt6network6, libqt6serialport6, libvterm0, libtelnet2, fonts-nanum-coding")
include(CPack)
