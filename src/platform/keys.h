#pragma once

namespace zovan::platform {

// The keys InputInjector::press and hotkey strike; media and volume keys are the keyboard's own.
enum class Key {
  ctrl,
  alt,
  tab,
  esc,
  left,
  backspace,
  volume_mute,
  volume_up,
  volume_down,
  play_pause,
};

// The keys RawKeyboard strikes bare: the Return key and the Right arrow.
enum class RawKey {
  enter,
  right,
};

}  // namespace zovan::platform
