#include "platform/x11/x11_extension_lock.h"

namespace zovan::platform::x11 {

std::unique_lock<std::mutex> lock_x11_extensions() {
  static std::mutex lock;
  return std::unique_lock(lock);
}

}  // namespace zovan::platform::x11
