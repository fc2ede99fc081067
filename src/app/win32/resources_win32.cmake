# The program's resources (icon, version block, manifest) for src/app/CMakeLists.txt on Windows:
# an object library, so that the shell's Windows tests carry the same icon as the program.
set(ZOVAN_ICON_FILE ${PROJECT_SOURCE_DIR}/assets/zovan_logo.ico)
set(ZOVAN_MANIFEST_FILE ${CMAKE_CURRENT_BINARY_DIR}/zovan.exe.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/zovan.exe.manifest.in ${ZOVAN_MANIFEST_FILE} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/zovan.rc.in ${CMAKE_CURRENT_BINARY_DIR}/zovan.rc @ONLY)
add_library(zovan_resources OBJECT ${CMAKE_CURRENT_BINARY_DIR}/zovan.rc)
target_include_directories(zovan_resources PRIVATE ${PROJECT_SOURCE_DIR}/src)
# The resource compiler does not report the files the script pulls in.
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/zovan.rc PROPERTIES
  OBJECT_DEPENDS "${ZOVAN_ICON_FILE};${ZOVAN_MANIFEST_FILE}")
