#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "input/button_names.h"
#include "input/key_names.h"
#include "platform/input_injection.h"
#include "platform/raw_keyboard.h"

#include "support/utf8_text.h"

namespace zovan::input::testing {

// What the handlers asked the platform for, in order, as short lines ("hotkey ctrl+alt+tab",
// "vk 39"): injector and raw keyboard write to the same log so their order shows. Buttons and
// keys appear under their wire names, text as UTF-8.
using ActionLog = std::vector<std::string>;

// An injector that records instead of injecting. An operation whose name is in `failing`
// throws std::runtime_error("<name> failed") without recording.
class RecordingInjector : public platform::InputInjector {
 public:
  explicit RecordingInjector(ActionLog& log, std::vector<std::string> failing = {})
      : log_(log), failing_(std::move(failing)) {}

  void move_relative(std::int64_t dx, std::int64_t dy) override {
    record("move", std::to_string(dx) + " " + std::to_string(dy));
  }
  void click(platform::MouseButton button) override {
    record("click", std::string(button_name(button)));
  }
  void scroll(std::int64_t steps) override { record("scroll", std::to_string(steps)); }
  void press(platform::Key key) override { record("press", std::string(key_name(key))); }
  void hotkey(std::span<const platform::Key> keys) override {
    std::string chord;
    for (const auto key : keys) chord += (chord.empty() ? "" : "+") + std::string(key_name(key));
    record("hotkey", chord);
  }
  void type_text(std::u32string_view characters) override {
    record("write", zovan::testing::utf8_of(characters));
  }
  void set_fail_safe(platform::FailSafe fail_safe) override {
    record("fail_safe", fail_safe == platform::FailSafe::on ? "on" : "off");
  }

 private:
  void record(const std::string& operation, const std::string& detail) {
    for (const auto& name : failing_) {
      if (name == operation) throw std::runtime_error(operation + " failed");
    }
    log_.push_back(operation + " " + detail);
  }

  ActionLog& log_;
  std::vector<std::string> failing_;
};

// Records raw strokes as the Windows virtual-key codes they have always been sent as.
class RecordingRawKeyboard : public platform::RawKeyboard {
 public:
  explicit RecordingRawKeyboard(ActionLog& log, bool failing = false)
      : log_(log), failing_(failing) {}

  void press(platform::RawKey key) override {
    if (failing_) throw std::runtime_error("vk failed");
    log_.push_back(key == platform::RawKey::right ? "vk 39" : "vk 13");
  }

 private:
  ActionLog& log_;
  bool failing_;
};

}  // namespace zovan::input::testing
