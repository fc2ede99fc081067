#pragma once

#include <cstdint>

// Kept out of raw_keyboard.h on purpose: <windows.h> defines these names as macros, and the
// Windows raw keyboard includes both.
namespace zovan::input {

// The Windows virtual-key codes the key rules send as raw strokes, under their Windows names.
inline constexpr std::uint8_t VK_RETURN = 13;
inline constexpr std::uint8_t VK_RIGHT = 39;

}  // namespace zovan::input
