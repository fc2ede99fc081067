#pragma once

#include <memory>

#include "platform/screen_source.h"

namespace zovan::platform::x11 {

// How a grabber moves pixels from the X server.
enum class PixelTransfer {
  shared_memory_when_possible,  // XShm, falling back to requests when the server cannot attach
  requests_only,                // XGetImage: every pixel through the socket
};

// open_screen_source with the transfer chosen; open_screen_source uses shared memory when
// possible. Throws std::runtime_error naming the display it tried when none answers, and on a
// Wayland session whose only X server is the compatibility one.
std::unique_ptr<ScreenSource> open_x11_screen_source(PixelTransfer transfer);

}  // namespace zovan::platform::x11
