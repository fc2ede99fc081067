find_program(ZOVAN_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(ZOVAN_WINE wine)
if(NOT ZOVAN_MINGW_CXX OR NOT ZOVAN_WINE)
  message(STATUS "Windows tests are off: no mingw-w64 g++ (posix) or no wine; "
                 "scripts/install-deps.sh installs both")
  return()
endif()

# Cross-builds the whole tree once; the Wine runs below need it. A cold cache also builds the
# Windows libraries (about a minute on six cores), hence the long time-out.
add_test(NAME windows_cross_build COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/build-windows.sh)
set_tests_properties(windows_cross_build PROPERTIES
  FIXTURES_SETUP windows_cross_build TIMEOUT 2400 RESOURCE_LOCK build_win)

# The shipped program's headers.
add_test(NAME windows_exe_headers
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/exe_headers_test.sh ${PROJECT_SOURCE_DIR}/build-win/bin/zovan.exe
          ${PROJECT_VERSION})
set_tests_properties(windows_exe_headers PROPERTIES FIXTURES_REQUIRED windows_cross_build)

# The same sources build the same bytes in another tree, at another time.
add_test(NAME windows_exe_reproducible
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/reproducible_test.sh ${PROJECT_SOURCE_DIR}/build-win/bin/zovan.exe
          ${CMAKE_CURRENT_BINARY_DIR}/windows-reproducible)
set_tests_properties(windows_exe_reproducible PROPERTIES
  FIXTURES_REQUIRED windows_cross_build TIMEOUT 1200)

# The preset finds the Windows libraries where ZOVAN_WIN_DEPS or -DZOVAN_WIN_DEPS_PREFIX says.
add_test(NAME windows_deps_prefix
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/deps_prefix_test.sh ${CMAKE_CURRENT_BINARY_DIR}/deps-prefix)
set_tests_properties(windows_deps_prefix PROPERTIES
  FIXTURES_REQUIRED windows_cross_build TIMEOUT 300)

# Each run gets a desktop of its own; runs share one Wine prefix, so they take turns.
function(zovan_wine_test name program layout)
  add_test(NAME ${name}
    COMMAND ${PROJECT_SOURCE_DIR}/tests/support/wine-run --layout ${layout} --
            ${PROJECT_SOURCE_DIR}/build-win/bin/${program}.exe)
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED windows_cross_build RESOURCE_LOCK wine_prefix TIMEOUT 300)
endfunction()

zovan_wine_test(wine_platform_single_monitor platform_win32_tests single)
zovan_wine_test(wine_platform_left_of_primary platform_win32_tests left-of-primary)
zovan_wine_test(wine_net net_win32_tests single)
zovan_wine_test(wine_input input_win32_tests single)
zovan_wine_test(wine_input_left_of_primary input_win32_tests left-of-primary)
zovan_wine_test(wine_shell shell_win32_tests single)
zovan_wine_test(wine_standard_output output_win32_tests single)

# The whole program's end-to-end suite, unchanged, against zovan.exe under Wine: all of it on two
# monitors side by side, and its monitor cases once more with the second monitor left of the
# primary, at x = -1920. The tray case closes the window with the Linux build's X helper.
function(zovan_wine_e2e name layout)
  add_test(NAME ${name}
    COMMAND ${PROJECT_SOURCE_DIR}/tests/support/wine-e2e --layout ${layout} ${ZOVAN_NODE}
            ${PROJECT_SOURCE_DIR}/tests/e2e/program.test.js ${ARGN}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/e2e)
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED windows_cross_build RESOURCE_LOCK "wine_prefix;port5000;port5555"
    ENVIRONMENT "ZOVAN_HELPER_DIR=$<TARGET_FILE_DIR:send_close_request>;ZOVAN_PYTHON=${ZOVAN_PYTHON}"
    TIMEOUT 900)
endfunction()

zovan_wine_e2e(wine_e2e_program side-by-side)
zovan_wine_e2e(wine_e2e_program_left_of_primary left-of-primary
  "--test-name-pattern=^(every connection counts|frames stream)")

# The portable package, from the cross build, into the build tree; then unzipped into an empty
# folder and started there under Wine.
set(ZOVAN_ZIP_DIR ${CMAKE_CURRENT_BINARY_DIR}/dist)
add_test(NAME windows_zip
  COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/package-windows.sh --no-build --out ${ZOVAN_ZIP_DIR})
set_tests_properties(windows_zip PROPERTIES
  FIXTURES_REQUIRED windows_cross_build FIXTURES_SETUP windows_zip)
add_test(NAME wine_portable_zip
  COMMAND ${PROJECT_SOURCE_DIR}/tests/support/wine-e2e --layout single ${ZOVAN_NODE}
          ${CMAKE_CURRENT_LIST_DIR}/portable_zip.test.js
  WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
set_tests_properties(wine_portable_zip PROPERTIES
  FIXTURES_REQUIRED "windows_cross_build;windows_zip"
  RESOURCE_LOCK "wine_prefix;port5000;port5555"
  ENVIRONMENT "ZOVAN_ZIP=${ZOVAN_ZIP_DIR}/zovan-${PROJECT_VERSION}-windows-x64.zip;ZOVAN_SHIPPED_EXE=${PROJECT_SOURCE_DIR}/build-win/bin/zovan.exe"
  TIMEOUT 900)

# One zovan.exe per session: the same suite as on the Linux desktop (tests/shell), under Wine.
add_test(NAME wine_single_instance
  COMMAND ${PROJECT_SOURCE_DIR}/tests/support/wine-e2e --layout single ${ZOVAN_NODE}
          ${PROJECT_SOURCE_DIR}/tests/shell/single_instance.test.js
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/shell)
set_tests_properties(wine_single_instance PROPERTIES
  FIXTURES_REQUIRED windows_cross_build RESOURCE_LOCK "wine_prefix;port5000;port5555"
  ENVIRONMENT "ZOVAN_HELPER_DIR=$<TARGET_FILE_DIR:send_close_request>"
  TIMEOUT 900)
