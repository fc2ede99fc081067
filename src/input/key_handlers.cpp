#include "input/key_handlers.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "core/diagnostic_text.h"
#include "core/event_args.h"
#include "input/event_bounds.h"
#include "input/key_rules.h"
#include "input/typeable_text.h"

namespace zovan::input {
namespace {

// Text as sent with control characters escaped, so a key holding a line break cannot split its
// diagnostic line or forge a second one; nothing for an absent key.
std::string rendered_key(const boost::json::value* key) {
  return key == nullptr ? std::string() : diagnostic_text(*key);
}

void run_step(const KeyStep& step, platform::InputInjector& injector,
              platform::RawKeyboard& raw_keyboard) {
  switch (step.kind) {
    case KeyStep::Kind::hotkey:
      injector.hotkey(step.keys);
      break;
    case KeyStep::Kind::press:
      injector.press(step.keys.front());
      break;
    case KeyStep::Kind::raw_stroke:
      raw_keyboard.press(step.raw_key);
      break;
  }
}

}  // namespace

void handle_key(const boost::json::value& data, platform::InputInjector& injector,
                platform::RawKeyboard& raw_keyboard, const LineWriter& write_line) {
  // has_field throws for a non-object before the DEBUG line: a handler failure.
  const boost::json::value* key =
      has_field(data, "key") ? &data.get_object().at("key") : nullptr;
  write_line("DEBUG: Llego la tecla -> " + rendered_key(key));
  if (key == nullptr || !key->is_string()) return;
  const KeyRule* rule = find_key_rule(key->get_string());
  if (rule == nullptr) return;
  try {
    for (const auto& step : rule->steps) run_step(step, injector, raw_keyboard);
  } catch (const std::exception& error) {
    write_line(std::string("Error de tecla: ") + error.what());
  } catch (...) {
    write_line("Error de tecla: unknown failure");
  }
}

void handle_type_text(const boost::json::value& data, platform::InputInjector& injector) {
  const auto text = field_or(data, "text", "");
  if (!truth_value(text)) return;
  if (!text.is_string()) {
    throw std::invalid_argument("type_text field 'text' must be text to type, not " +
                                printable_json(text));
  }
  const std::u32string characters = typeable_characters(text.get_string());
  if (characters.size() > max_typed_characters) {
    throw std::invalid_argument("cannot type " + std::to_string(characters.size()) +
                                " characters in one event: one type_text types at most " +
                                std::to_string(max_typed_characters));
  }
  injector.type_text(characters);
}

}  // namespace zovan::input
