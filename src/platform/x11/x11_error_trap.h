#pragma once

#include <functional>
#include <optional>
#include <string>

#include <X11/Xlib.h>

namespace zovan::platform::x11 {

// An X error the server answered a request with.
struct RequestError {
  int code = 0;
  std::string description;  // as Xlib words it, e.g. "BadAccess (attempt to access private resource
                            // denied)"
};

// Runs `requests` on `display` and waits until the server has answered them, catching the X
// errors they cause instead of letting Xlib's default handler end the process. Returns the
// first error, if any. Errors of other displays go on to the handler that was installed before.
std::optional<RequestError> run_trapping_errors(Display* display,
                                                const std::function<void()>& requests);

}  // namespace zovan::platform::x11
