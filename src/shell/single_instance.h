#pragma once

#include <functional>
#include <memory>
#include <string_view>

namespace zovan::shell {

// The line a second start writes on standard output before it ends with status 0.
inline constexpr std::string_view already_running_line =
    "ZOVAN ya se est\u00E1 ejecutando: se muestra su ventana.";

// The one running ZOVAN of this user: one per session on Windows; on Linux one per user and
// display, so that programs on separate virtual desktops do not meet.
class SingleInstance {
 public:
  // Claims it for this process, for the life of the returned object. Returns null when another
  // process holds it; that one has then been asked to show its window. Throws
  // std::runtime_error when the claim cannot be made at all (no private folder for it, say).
  static std::unique_ptr<SingleInstance> claim();

  virtual ~SingleInstance() = default;

  // From now on each later start's request calls `show`, on a thread of the claim's own. (On
  // Windows the request is a message to the window itself, which answers it; `show` is unused.)
  virtual void serve_show_requests(std::function<void()> show) = 0;
};

}  // namespace zovan::shell
