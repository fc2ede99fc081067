# Warnings shared by every target of ours.
function(zovan_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /permissive-)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  endif()
endfunction()

# Test folders whose code runs on several threads (event server, handlers, streamer): their tests
# carry the CTest label "tsan" and run once more in the ThreadSanitizer build.
set(ZOVAN_TSAN_TEST_FOLDERS net screen input)

# A GoogleTest executable for one subsystem, registered with CTest.
function(zovan_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  zovan_warnings(${name})
  # A caller that sets LABELS itself adds "tsan" to them where it wants the ThreadSanitizer run.
  get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  set(labels)
  if(folder IN_LIST ZOVAN_TSAN_TEST_FOLDERS AND NOT "LABELS" IN_LIST ARG_PROPERTIES)
    set(labels LABELS tsan)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 PROPERTIES ${ARG_PROPERTIES} ${labels})
endfunction()
