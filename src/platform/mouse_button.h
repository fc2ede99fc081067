#pragma once

namespace zovan::platform {

// The buttons InputInjector::click presses.
enum class MouseButton {
  left,
  middle,
  right,
};

}  // namespace zovan::platform
