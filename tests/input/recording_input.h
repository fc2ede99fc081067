#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "input/input_injector.h"
#include "input/raw_keyboard.h"

namespace zovan::input::testing {

// What the handlers asked the platform for, in order, as short lines ("hotkey ctrl+alt+tab",
// "vk 39"): injector and raw keyboard write to the same log so their order shows.
using ActionLog = std::vector<std::string>;

// An injector that records instead of injecting. An operation whose name is in `failing`
// throws std::runtime_error("<name> failed") without recording.
class RecordingInjector : public InputInjector {
 public:
  explicit RecordingInjector(ActionLog& log, std::vector<std::string> failing = {})
      : log_(log), failing_(std::move(failing)) {}

  void move_relative(std::int64_t dx, std::int64_t dy) override {
    record("move", std::to_string(dx) + " " + std::to_string(dy));
  }
  void click(std::string_view button) override { record("click", std::string(button)); }
  void scroll(std::int64_t steps) override { record("scroll", std::to_string(steps)); }
  void press(std::string_view key) override { record("press", std::string(key)); }
  void hotkey(std::span<const std::string_view> keys) override {
    std::string chord;
    for (const auto key : keys) chord += (chord.empty() ? "" : "+") + std::string(key);
    record("hotkey", chord);
  }
  void write(std::string_view text) override { record("write", std::string(text)); }
  void set_fail_safe(bool on) override { record("fail_safe", on ? "on" : "off"); }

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

class RecordingRawKeyboard : public RawKeyboard {
 public:
  explicit RecordingRawKeyboard(ActionLog& log, bool failing = false)
      : log_(log), failing_(failing) {}

  void press_vk(std::uint8_t vk_code) override {
    if (failing_) throw std::runtime_error("vk failed");
    log_.push_back("vk " + std::to_string(vk_code));
  }

 private:
  ActionLog& log_;
  bool failing_;
};

}  // namespace zovan::input::testing
