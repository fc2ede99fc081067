#pragma once

#include <cstdint>

namespace zovan::input {

// Single key strokes by Windows virtual-key code, sent straight to the platform: no fail-safe
// and no name lookup. Safe to share between threads.
class RawKeyboard {
 public:
  virtual ~RawKeyboard() = default;

  // Key down then key up of `vk_code` (the codes of virtual_keys.h), with no pause between.
  // Throws std::invalid_argument for a code the platform cannot send.
  virtual void press_vk(std::uint8_t vk_code) = 0;
};

}  // namespace zovan::input
