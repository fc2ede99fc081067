#pragma once

#include <memory>

#include "platform/keys.h"

namespace zovan::platform {

// Single key strokes sent straight to the platform: no fail-safe, no modifiers. Safe to share
// between threads.
class RawKeyboard {
 public:
  virtual ~RawKeyboard() = default;

  // Key down then key up of `key`, with no pause between. Throws std::runtime_error when the
  // desktop has no such key.
  virtual void press(RawKey key) = 0;
};

// Opens the raw key stroke path on this platform's desktop: no fail-safe, its own connection,
// safe to share between threads. Throws std::runtime_error when there is no desktop to drive.
std::unique_ptr<RawKeyboard> open_raw_keyboard();

}  // namespace zovan::platform
