if(CMAKE_CROSSCOMPILING)
  # Debian ships GoogleTest as sources only for other targets; build it with our toolchain.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
endif()

# One program per subsystem, as on Linux; each runs on a desktop of its own.
function(zovan_windows_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_LIST_DIR})
  zovan_warnings(${name})
  if(NOT CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
  endif()
endfunction()

zovan_windows_test(platform_win32_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dpi_win32_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/screen_source_win32_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_window.cpp
  LIBS zovan_platform)

# The discovery responder's own tests, unchanged, over Winsock; with the socket's Windows details.
zovan_windows_test(net_win32_tests
  SOURCES ${PROJECT_SOURCE_DIR}/tests/net/discovery_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/udp_socket_win32_test.cpp
  LIBS zovan_net zovan_shell)

# The real injector and raw key strokes, read back by a recorder window.
zovan_windows_test(input_win32_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/input_win32_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/recorder_window.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_window.cpp
  LIBS zovan_platform)

# The Win32 status window, usage dialogs and tray round trips; with the program's resources, so
# its own icon is there to fall back on.
zovan_windows_test(shell_win32_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell_win32_test.cpp ${CMAKE_CURRENT_LIST_DIR}/test_window.cpp
  LIBS zovan_shell zovan_platform zovan_resources)

# The end-to-end suite's input recorder for zovan.exe, printing what tests/support/input_recorder
# prints on X.
add_executable(input_recorder ${CMAKE_CURRENT_LIST_DIR}/input_recorder_win32.cpp)
zovan_warnings(input_recorder)

# Where the windowed program's diagnostic lines go, with a windowed writer to start.
zovan_windows_test(output_win32_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/standard_output_win32_test.cpp
  LIBS zovan_platform)
add_executable(standard_output_writer ${CMAKE_CURRENT_LIST_DIR}/standard_output_writer.cpp)
target_link_libraries(standard_output_writer PRIVATE zovan_shell zovan_core)
set_target_properties(standard_output_writer PROPERTIES WIN32_EXECUTABLE ON)
zovan_warnings(standard_output_writer)
add_dependencies(output_win32_tests standard_output_writer)
