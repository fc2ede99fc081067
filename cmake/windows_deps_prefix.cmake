# Where the cross build finds the Windows libraries of scripts/build-windows-deps.sh, for
# cmake/mingw-w64-x86_64.cmake. Included before project(), because the toolchain file reads it
# when project() enables the languages.
#
# -DZOVAN_WIN_DEPS_PREFIX=DIR (scripts/build-windows.sh passes the prefix the deps script printed)
# wins; otherwise the deps script's own place: $ZOVAN_WIN_DEPS/prefix-3, with ZOVAN_WIN_DEPS
# defaulting to ~/.cache/zovan-win-deps. Without a -D the environment is read at every
# configure, so a changed ZOVAN_WIN_DEPS takes effect in an existing build tree too.
if(NOT CMAKE_TOOLCHAIN_FILE MATCHES "mingw" OR DEFINED CACHE{ZOVAN_WIN_DEPS_PREFIX})
  return()
endif()
if(DEFINED ENV{ZOVAN_WIN_DEPS} AND NOT "$ENV{ZOVAN_WIN_DEPS}" STREQUAL "")
  set(ZOVAN_WIN_DEPS_PREFIX "$ENV{ZOVAN_WIN_DEPS}/prefix-3")
else()
  set(ZOVAN_WIN_DEPS_PREFIX "$ENV{HOME}/.cache/zovan-win-deps/prefix-3")
endif()
