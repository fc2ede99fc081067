#include "platform/win32/send_input_win32.h"

#include <stdexcept>
#include <string>

#include "platform/win32/win32_error.h"

namespace zovan::platform::win32 {

VirtualKey virtual_key_of(Key key) {
  switch (key) {
    case Key::ctrl:
      return {VK_CONTROL, false};
    case Key::alt:
      return {VK_MENU, false};
    case Key::tab:
      return {VK_TAB, false};
    case Key::esc:
      return {VK_ESCAPE, false};
    case Key::left:
      return {VK_LEFT, true};
    case Key::backspace:
      return {VK_BACK, false};
    case Key::volume_mute:
      return {VK_VOLUME_MUTE, true};
    case Key::volume_up:
      return {VK_VOLUME_UP, true};
    case Key::volume_down:
      return {VK_VOLUME_DOWN, true};
    case Key::play_pause:
      return {VK_MEDIA_PLAY_PAUSE, true};
  }
  throw std::invalid_argument("no virtual key for key " + std::to_string(static_cast<int>(key)));
}

INPUT key_event(const VirtualKey& key, bool down) {
  INPUT event{};
  event.type = INPUT_KEYBOARD;
  event.ki.wVk = key.code;
  // Programs that read scan codes (games, remote desktops) see the real key too.
  event.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(key.code, MAPVK_VK_TO_VSC));
  event.ki.dwFlags = (key.extended ? KEYEVENTF_EXTENDEDKEY : 0) | (down ? 0 : KEYEVENTF_KEYUP);
  return event;
}

namespace {

INPUT unicode_event(wchar_t unit, bool down) {
  INPUT event{};
  event.type = INPUT_KEYBOARD;
  event.ki.wScan = unit;
  event.ki.dwFlags = KEYEVENTF_UNICODE | (down ? 0 : KEYEVENTF_KEYUP);
  return event;
}

}  // namespace

std::vector<INPUT> character_events(char32_t character) {
  if (character == U'\n' || character == U'\r' || character == U'\t') {
    const VirtualKey key{static_cast<WORD>(character == U'\t' ? VK_TAB : VK_RETURN), false};
    return {key_event(key, true), key_event(key, false)};
  }
  if (character < 0x20 || (character >= 0x7f && character < 0xa0)) {
    throw std::invalid_argument("control character " +
                                std::to_string(static_cast<std::uint32_t>(character)) +
                                " has no key");
  }
  if (character < 0x10000) {
    const auto unit = static_cast<wchar_t>(character);
    return {unicode_event(unit, true), unicode_event(unit, false)};
  }
  const char32_t offset = character - 0x10000;
  const auto high = static_cast<wchar_t>(0xd800 + (offset >> 10));
  const auto low = static_cast<wchar_t>(0xdc00 + (offset & 0x3ff));
  return {unicode_event(high, true), unicode_event(high, false), unicode_event(low, true),
          unicode_event(low, false)};
}

void send_inputs(const std::vector<INPUT>& events) {
  if (events.empty()) return;
  const UINT sent = ::SendInput(static_cast<UINT>(events.size()), const_cast<INPUT*>(events.data()),
                                sizeof(INPUT));
  if (sent != events.size()) {
    throw std::runtime_error(last_error_message("SendInput") + " (" + std::to_string(sent) +
                             " of " + std::to_string(events.size()) + " events went)");
  }
}

}  // namespace zovan::platform::win32
