# Sanitizer builds: ZOVAN_SANITIZE is empty for none, "address" for AddressSanitizer together
# with UndefinedBehaviorSanitizer, "thread" for ThreadSanitizer. The `asan` and `tsan` presets
# set it; scripts/sanitizer-tests.sh runs the tests of both after the normal suite.
set(ZOVAN_SANITIZE "" CACHE STRING "Sanitizer build: empty, address (ASan+UBSan) or thread (TSan)")
set_property(CACHE ZOVAN_SANITIZE PROPERTY STRINGS "" address thread)

# A sanitizer is a property of the whole build: every object file and every link must agree,
# including targets added later that call none of our helpers. That is why these flags are set at
# directory scope, before any subdirectory, rather than per target like everything else.
function(zovan_apply_sanitizer)
  if(ZOVAN_SANITIZE STREQUAL "")
    return()
  endif()
  if(WIN32 OR MSVC OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    message(FATAL_ERROR "ZOVAN_SANITIZE needs GCC or Clang on Linux; this build uses "
                        "${CMAKE_CXX_COMPILER_ID} for ${CMAKE_SYSTEM_NAME}. Leave it empty here.")
  endif()

  if(ZOVAN_SANITIZE STREQUAL "address")
    # No recovery from UBSan: the first report ends the process, so the test fails.
    set(flags -fsanitize=address,undefined -fno-sanitize-recover=all)
    # Out-of-range operator[] on vector, string and span is caught by the library's own checks,
    # which ASan does not see inside a vector's spare capacity.
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
  elseif(ZOVAN_SANITIZE STREQUAL "thread")
    set(flags -fsanitize=thread)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # GCC warns at every Asio handler that TSan does not model atomic_thread_fence. Asio's
      # hand-offs also go through mutexes TSan sees, and a race only a fence would order still
      # shows as a report, so the warning adds nothing but hundreds of log lines.
      add_compile_options(-Wno-tsan)
    endif()
  else()
    message(FATAL_ERROR "ZOVAN_SANITIZE is '${ZOVAN_SANITIZE}'; use '', 'address' or 'thread'.")
  endif()

  # Whole stacks in reports, also through our hot loops. Assertions stay on (-UNDEBUG comes after
  # the build type's -DNDEBUG): a sanitizer build is where a broken invariant should stop a test.
  add_compile_options(${flags} -fno-omit-frame-pointer -UNDEBUG)
  add_link_options(${flags})

  # Reports of every process the tests start land here (see the asan and tsan test presets).
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/sanitizer-logs)
  message(STATUS "Sanitizer build: ${ZOVAN_SANITIZE} (${flags})")
endfunction()
