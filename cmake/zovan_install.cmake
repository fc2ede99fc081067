# What `cmake --install` puts under the prefix, and the .deb that `make package` makes of it:
#   bin/zovan
#   share/zovan/zovan_logo.ico                the program reads it from its working directory
#   share/applications/zovan.desktop          the menu entry; it starts the program in share/zovan
#   share/icons/hicolor/NxN/apps/zovan.png    the menu's icon, each size the .ico holds
include(GNUInstallDirs)

set(ZOVAN_ICO ${PROJECT_SOURCE_DIR}/assets/zovan_logo.ico)

# The menu icons are the .ico's own images, cut out at build time with icotool; the sizes are read
# from it. `make run` builds without icotool (it installs nothing); installing then says what is
# missing, before it installs anything.
find_program(ZOVAN_ICOTOOL icotool)
if(NOT ZOVAN_ICOTOOL)
  install(CODE [[
    message(FATAL_ERROR "icotool not found: the menu icons are cut from zovan_logo.ico with it. "
                        "Install Debian's icoutils (scripts/install-deps.sh package) and configure "
                        "again; make package does both.")
  ]])
endif()

install(TARGETS zovan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ZOVAN_ICO} DESTINATION ${CMAKE_INSTALL_DATADIR}/zovan)

if(ZOVAN_ICOTOOL)
  execute_process(COMMAND ${ZOVAN_ICOTOOL} --list ${ZOVAN_ICO} OUTPUT_VARIABLE ico_list
                  RESULT_VARIABLE listed)
  if(NOT listed EQUAL 0)
    message(FATAL_ERROR "icotool cannot read ${ZOVAN_ICO}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZOVAN_ICO})
  string(REGEX MATCHALL "--width=[0-9]+ --height=[0-9]+" ico_sizes "${ico_list}")
  list(REMOVE_DUPLICATES ico_sizes)

  set(icon_dir ${CMAKE_BINARY_DIR}/icons)
  set(icon_files)
  foreach(entry IN LISTS ico_sizes)
    string(REGEX REPLACE "--width=([0-9]+) --height=([0-9]+)" "\\1x\\2" size "${entry}")
    list(APPEND icon_files ${icon_dir}/${size}/zovan.png)
    install(FILES ${icon_dir}/${size}/zovan.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
  endforeach()
  add_custom_command(OUTPUT ${icon_files}
    COMMAND ${CMAKE_COMMAND} -DICOTOOL=${ZOVAN_ICOTOOL} -DICO=${ZOVAN_ICO} -DOUT=${icon_dir}
            -P ${CMAKE_CURRENT_LIST_DIR}/zovan_icons.cmake
    DEPENDS ${ZOVAN_ICO} ${CMAKE_CURRENT_LIST_DIR}/zovan_icons.cmake
    COMMENT "Cutting the menu icons from zovan_logo.ico"
    VERBATIM)
  add_custom_target(zovan_icons ALL DEPENDS ${icon_files})
endif()

# The entry names the prefix it is installed under, which `cmake --install --prefix` and CPack
# choose at install time, so it is written then rather than at configure time.
set(desktop_entry ${CMAKE_BINARY_DIR}/zovan.desktop)
install(CODE "
  cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_PREFIX NORMALIZE OUTPUT_VARIABLE prefix)
  cmake_path(APPEND prefix \"${CMAKE_INSTALL_BINDIR}\" OUTPUT_VARIABLE bindir)
  cmake_path(APPEND prefix \"${CMAKE_INSTALL_DATADIR}\" OUTPUT_VARIABLE datadir)
  configure_file(\"${CMAKE_CURRENT_LIST_DIR}/zovan.desktop.in\" \"${desktop_entry}\" @ONLY)
")
install(FILES ${desktop_entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The .deb. Its dependencies are what dpkg-shlibdeps finds for the libraries the program links,
# and what the program loads or looks up at run time, which no linker sees: Qt's X11 platform
# plugin and the window's fonts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zovan)
set(CPACK_PACKAGE_VENDOR "ZOVAN")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PC server for the ZOVAN phone remote control")
set(CPACK_PACKAGE_DESCRIPTION
  "The ZOVAN phone app, on the same local network, finds this PC, shows one of its monitors live\n"
  "and drives its pointer and keyboard. Anyone on that network can do so, with no password:\n"
  "run it only on networks you trust.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "ZOVAN developers")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-noto-color-emoji, fonts-urw-base35")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
