// Synthetic input through SendInput. Moves are relative and passed on as received: Windows
// applies the user's own pointer speed, as for a real mouse.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/input_injection.h"
#include "platform/win32/send_input_win32.h"
#include "platform/win32/win32_error.h"

namespace zovan::platform {
namespace {

using win32::send_inputs;

struct ButtonFlags {
  DWORD down;
  DWORD up;
};

ButtonFlags button_flags(MouseButton button) {
  switch (button) {
    case MouseButton::left:
      return {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
    case MouseButton::middle:
      return {MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP};
    case MouseButton::right:
      return {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP};
  }
  return {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
}

INPUT mouse_event_of(DWORD flags, LONG dx = 0, LONG dy = 0, DWORD data = 0) {
  INPUT event{};
  event.type = INPUT_MOUSE;
  event.mi.dx = dx;
  event.mi.dy = dy;
  event.mi.mouseData = data;
  event.mi.dwFlags = flags;
  return event;
}

// Offsets past any desktop are cut to a size that fits a LONG; Windows stops at the edge.
LONG bounded(std::int64_t offset) {
  return static_cast<LONG>(std::clamp<std::int64_t>(offset, -(1 << 20), 1 << 20));
}

// The primary monitor always has its top left corner at (0, 0).
bool in_primary_corner(POINT p) {
  const LONG right = ::GetSystemMetrics(SM_CXSCREEN) - 1;
  const LONG bottom = ::GetSystemMetrics(SM_CYSCREEN) - 1;
  return (p.x == 0 || p.x == right) && (p.y == 0 || p.y == bottom);
}

class Win32InputInjector final : public InputInjector {
 public:
  void move_relative(std::int64_t dx, std::int64_t dy) override {
    std::lock_guard lock(mutex_);
    check_fail_safe();
    send_inputs({mouse_event_of(MOUSEEVENTF_MOVE, bounded(dx), bounded(dy))});
  }

  void click(MouseButton button) override {
    const ButtonFlags flags = button_flags(button);
    std::lock_guard lock(mutex_);
    check_fail_safe();
    send_inputs({mouse_event_of(flags.down), mouse_event_of(flags.up)});
  }

  void scroll(std::int64_t steps) override {
    std::lock_guard lock(mutex_);
    // One event per notch, as a wheel sends them; positive turns away from the user (up).
    const DWORD delta = static_cast<DWORD>(steps > 0 ? WHEEL_DELTA : -WHEEL_DELTA);
    std::uint64_t left =
        steps > 0 ? static_cast<std::uint64_t>(steps) : 0 - static_cast<std::uint64_t>(steps);
    while (left > 0) {
      // Checked before every batch, so a long turn stops once the mouse hits a corner.
      check_fail_safe();
      const std::size_t batch = static_cast<std::size_t>(std::min<std::uint64_t>(left, 64));
      send_inputs(std::vector<INPUT>(batch, mouse_event_of(MOUSEEVENTF_WHEEL, 0, 0, delta)));
      left -= batch;
    }
  }

  void press(Key key) override {
    const Key keys[] = {key};
    hotkey(keys);
  }

  void hotkey(std::span<const Key> keys) override {
    std::vector<win32::VirtualKey> codes;
    for (const Key key : keys) codes.push_back(win32::virtual_key_of(key));
    std::lock_guard lock(mutex_);
    check_fail_safe();
    std::vector<INPUT> events;
    for (const auto& code : codes) events.push_back(win32::key_event(code, true));
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
      events.push_back(win32::key_event(*code, false));
    }
    // All in one call: Windows inserts them together, so no other input lands inside the
    // chord and no key stays down half way.
    send_inputs(events);
  }

  void type_text(std::u32string_view characters) override {
    // Every stroke is made before the first goes, so a character without a key types nothing.
    std::vector<std::vector<INPUT>> strokes;
    for (const char32_t character : characters) {
      strokes.push_back(win32::character_events(character));
    }
    std::lock_guard lock(mutex_);
    for (const auto& stroke : strokes) {
      // Checked before every character, so a long text stops as soon as the mouse hits a corner.
      check_fail_safe();
      send_inputs(stroke);
    }
  }

  void set_fail_safe(FailSafe fail_safe) override { fail_safe_ = fail_safe == FailSafe::on; }

 private:
  void check_fail_safe() const {
    if (!fail_safe_) return;
    POINT p{};
    if (!::GetCursorPos(&p)) throw std::runtime_error(win32::last_error_message("GetCursorPos"));
    if (in_primary_corner(p)) {
      throw std::runtime_error(
          "fail-safe: the pointer rests in a corner of the primary monitor (at " +
          std::to_string(p.x) + "," + std::to_string(p.y) +
          "); no input is injected until it is moved away from the corner");
    }
  }

  std::mutex mutex_;
  std::atomic<bool> fail_safe_{false};
};

}  // namespace

std::unique_ptr<InputInjector> open_input_injector() {
  return std::make_unique<Win32InputInjector>();
}

}  // namespace zovan::platform
