# Settings every Windows build shares, cross or native.

# Windows 10 API level; Unicode (W) entry points; no min/max macros; windows.h without
# winsock.h, which would clash with Asio's winsock2.h.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE NOMINMAX
                        WIN32_LEAN_AND_MEAN)

# Windows builds link libjpeg-turbo statically, and its package calls that library
# turbojpeg-static; the code links libjpeg-turbo::turbojpeg on every OS.
find_package(libjpeg-turbo CONFIG QUIET)
if(TARGET libjpeg-turbo::turbojpeg-static AND NOT TARGET libjpeg-turbo::turbojpeg)
  add_library(libjpeg-turbo::turbojpeg ALIAS libjpeg-turbo::turbojpeg-static)
endif()

if(MSVC)
  add_compile_options(/utf-8)
  find_package(Boost 1.81 CONFIG REQUIRED COMPONENTS json url)
  return()
endif()

# No link time in the PE header: one commit built twice gives the same bytes.
add_link_options(-Wl,--no-insert-timestamp)

# Debian has no mingw builds of the Boost libraries, only the host's headers. The compiler gets
# them through a folder that holds nothing but a link to /usr/include/boost: putting /usr/include
# itself on its path would hand it the host's C library headers.
set(ZOVAN_BOOST_INCLUDE ${CMAKE_BINARY_DIR}/boost-include)
file(MAKE_DIRECTORY ${ZOVAN_BOOST_INCLUDE})
file(CREATE_LINK /usr/include/boost ${ZOVAN_BOOST_INCLUDE}/boost SYMBOLIC)

add_library(zovan_boost_headers INTERFACE)
target_include_directories(zovan_boost_headers SYSTEM INTERFACE ${ZOVAN_BOOST_INCLUDE})
# Asio's Windows sockets.
target_link_libraries(zovan_boost_headers INTERFACE ws2_32 mswsock)

# Boost.JSON and Boost.URL in their header-only form: their sources compiled once, here.
add_library(zovan_boost_json_url STATIC ${PROJECT_SOURCE_DIR}/src/platform/win32/boost_json_url_win32.cpp)
target_link_libraries(zovan_boost_json_url PUBLIC zovan_boost_headers)

add_library(Boost::headers ALIAS zovan_boost_headers)
add_library(Boost::boost ALIAS zovan_boost_headers)
add_library(Boost::json ALIAS zovan_boost_json_url)
add_library(Boost::url ALIAS zovan_boost_json_url)
