#include "platform/linux/session_type.h"

#include <cstdlib>
#include <string_view>

namespace zovan::platform::linux_desktop {

bool is_wayland_session() {
  const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
  const char* session_type = std::getenv("XDG_SESSION_TYPE");
  return (wayland_display != nullptr && *wayland_display != '\0') ||
         (session_type != nullptr && std::string_view(session_type) == "wayland");
}

}  // namespace zovan::platform::linux_desktop
