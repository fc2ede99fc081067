# Cross build for 64-bit Windows with Debian's mingw-w64 GCC, posix thread model (the win32
# thread model has no std::thread). Everything is linked statically so zovan.exe runs with no
# DLLs beside it.
#
# ZOVAN_WIN_DEPS_PREFIX, when set, is where scripts/build-windows-deps.sh installed the Windows
# builds of libjpeg-turbo and Highway; find_package and pkg-config look there and nowhere on the
# host.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZOVAN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZOVAN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZOVAN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZOVAN_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${ZOVAN_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ZOVAN_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# Try-compiles re-read this file; they need the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZOVAN_WIN_DEPS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${ZOVAN_MINGW_TRIPLE})
if(ZOVAN_WIN_DEPS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${ZOVAN_WIN_DEPS_PREFIX})
  # pkg-config must not answer with the host's .pc files.
  set(ENV{PKG_CONFIG_LIBDIR} ${ZOVAN_WIN_DEPS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# GCC on Win64 cannot realign the stack for 32-byte vector spills (GCC bug 54412), so AVX2 code
# paths chosen at run time would fault on aligned moves; the assembler turns them unaligned.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
