#pragma once

#include <memory>

#include "platform/input_injection.h"
#include "platform/raw_keyboard.h"
#include "platform/screen_source.h"

namespace zovan::platform::wayland {

// The desktop facilities through the session's Wayland compositor, on desktops that offer the
// wlroots protocols (screen copy, virtual pointer) and the virtual keyboard protocol. Each throws
// std::runtime_error naming the socket when no compositor answers, and naming the protocol when
// the compositor lacks it.
std::unique_ptr<ScreenSource> open_wayland_screen_source();
std::unique_ptr<InputInjector> open_wayland_input_injector();
std::unique_ptr<RawKeyboard> open_wayland_raw_keyboard();

}  // namespace zovan::platform::wayland
