// Synthetic input through SendInput. Moves are relative and passed on as received: Windows
// applies the user's own pointer speed, as for a real mouse.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "input/key_names.h"
#include "input/utf8.h"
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

ButtonFlags button_flags(std::string_view name) {
  if (name == "left") return {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
  if (name == "middle") return {MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP};
  if (name == "right") return {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP};
  throw std::invalid_argument("unknown mouse button '" + std::string(name) +
                              "'; the buttons are left, middle and right");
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

class Win32InputInjector final : public input::InputInjector {
 public:
  void move_relative(std::int64_t dx, std::int64_t dy) override {
    std::lock_guard lock(mutex_);
    check_fail_safe();
    send_inputs({mouse_event_of(MOUSEEVENTF_MOVE, bounded(dx), bounded(dy))});
  }

  void click(std::string_view button) override {
    const ButtonFlags flags = button_flags(button);
    std::lock_guard lock(mutex_);
    check_fail_safe();
    send_inputs({mouse_event_of(flags.down), mouse_event_of(flags.up)});
  }

  void scroll(std::int64_t steps) override {
    std::lock_guard lock(mutex_);
    check_fail_safe();
    // One event per notch, as a wheel sends them; positive turns away from the user (up).
    const DWORD delta = static_cast<DWORD>(steps > 0 ? WHEEL_DELTA : -WHEEL_DELTA);
    std::uint64_t left =
        steps > 0 ? static_cast<std::uint64_t>(steps) : 0 - static_cast<std::uint64_t>(steps);
    while (left > 0) {
      const std::size_t batch = static_cast<std::size_t>(std::min<std::uint64_t>(left, 64));
      send_inputs(std::vector<INPUT>(batch, mouse_event_of(MOUSEEVENTF_WHEEL, 0, 0, delta)));
      left -= batch;
    }
  }

  void press(std::string_view key) override {
    const std::string_view keys[] = {key};
    hotkey(keys);
  }

  void hotkey(std::span<const std::string_view> keys) override {
    std::vector<win32::VirtualKey> codes;
    for (const auto key : keys) codes.push_back(win32::virtual_key_of(input::key_named(key)));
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

  void write(std::string_view utf8_text) override {
    const std::u32string characters = input::decode_utf8(utf8_text);
    std::vector<std::vector<INPUT>> strokes;
    for (std::size_t i = 0; i < characters.size(); ++i) {
      if (characters[i] == U'\r' && i + 1 < characters.size() && characters[i + 1] == U'\n') {
        continue;  // CR LF is one line break
      }
      strokes.push_back(win32::character_events(characters[i]));
    }
    std::lock_guard lock(mutex_);
    for (const auto& stroke : strokes) {
      // Checked before every character, so a long text stops as soon as the mouse hits a corner.
      check_fail_safe();
      send_inputs(stroke);
    }
  }

  void set_fail_safe(bool on) override { fail_safe_ = on; }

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

std::unique_ptr<input::InputInjector> open_input_injector() {
  return std::make_unique<Win32InputInjector>();
}

}  // namespace zovan::platform
