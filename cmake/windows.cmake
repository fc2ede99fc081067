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

# Debian has no mingw builds of Boost: scripts/build-windows-deps.sh builds JSON and URL from the
# Linux build's Boost sources with Boost's own CMake build, and installs them with the headers of
# Beast and Asio into the prefix, where these packages are found.
find_package(boost_json CONFIG REQUIRED)
find_package(boost_url CONFIG REQUIRED)
find_package(boost_asio CONFIG REQUIRED)
find_package(boost_beast CONFIG REQUIRED)
# Asio's Windows sockets, for every target that reaches Asio through Boost.JSON's include path.
target_link_libraries(Boost::json INTERFACE Boost::asio Boost::beast ws2_32 mswsock)
