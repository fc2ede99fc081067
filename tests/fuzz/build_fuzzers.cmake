# Configures and builds tests/fuzz/project with the release's clang++, apart from the main build.
# Run as: cmake -DSOURCE=<project dir> -DBINARY=<build dir> -DGENERATOR=<name> -P build_fuzzers.cmake
find_program(clangxx NAMES clang++)
if(NOT clangxx)
  message(FATAL_ERROR "clang++ not found: the fuzz targets need Debian's clang and "
                      "libclang-rt-dev (scripts/install-deps.sh installs both)")
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR}
          -DCMAKE_CXX_COMPILER=${clangxx} -DCMAKE_BUILD_TYPE=RelWithDebInfo
  RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring the fuzz targets in ${BINARY} failed")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --parallel 4 RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "building the fuzz targets in ${BINARY} failed")
endif()
