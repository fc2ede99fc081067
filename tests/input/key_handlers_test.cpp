#include "input/key_handlers.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "recording_input.h"

namespace zovan::input {
namespace {

using testing::ActionLog;
using testing::RecordingInjector;
using testing::RecordingRawKeyboard;
using Lines = std::vector<std::string>;

struct KeyCase {
  const char* argument;  // JSON
  ActionLog actions;     // injector and raw strokes, in order
  const char* shown;     // what follows "DEBUG: Llego la tecla -> "
};

TEST(HandleKey, AppliesTheFirstMatchingRule) {
  const KeyCase cases[] = {
      {R"({"key":"wintab"})", {"hotkey ctrl+alt+tab", "vk 39"}, "wintab"},
      {R"({"key":"tab"})", {"vk 39"}, "tab"},  // the Right arrow, never Tab (9)
      {R"({"key":"enter"})", {"vk 13"}, "enter"},
      {R"({"key":"win"})", {"hotkey ctrl+esc"}, "win"},
      {R"({"key":"backspace"})", {"press backspace"}, "backspace"},
      {R"({"key":"esc"})", {"press esc"}, "esc"},
      {R"({"key":"volumemute"})", {"press volumemute"}, "volumemute"},
      {R"({"key":"volumeup"})", {"press volumeup"}, "volumeup"},
      {R"({"key":"volumedown"})", {"press volumedown"}, "volumedown"},
      {R"({"key":"playpause"})", {"press playpause"}, "playpause"},
      {R"({"key":"back"})", {"hotkey alt+left"}, "back"},
      // whole words, case-sensitive; anything else only shows up in the DEBUG line
      {R"({"key":"Backspace"})", {}, "Backspace"},
      {R"({"key":"TAB"})", {}, "TAB"},
      {R"({"key":"ctrl"})", {}, "ctrl"},
      {R"({"key":"left"})", {}, "left"},
      {R"({"key":"wintab "})", {}, "wintab "},
      {R"({"key":""})", {}, ""},
      {R"({})", {}, ""},
      {R"({"key":null})", {}, "null"},
      {R"({"key":39})", {}, "39"},
      {R"({"key":["tab"]})", {}, R"(["tab"])"},
      {R"({"key":"a\nDEBUG: forged\u0007"})", {}, R"(a\nDEBUG: forged\u0007)"},
  };
  for (const auto& c : cases) {
    ActionLog actions;
    RecordingInjector injector(actions);
    RecordingRawKeyboard raw(actions);
    Lines lines;
    handle_key(boost::json::parse(c.argument), injector, raw,
               [&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(actions, c.actions) << c.argument;
    EXPECT_EQ(lines, Lines{std::string("DEBUG: Llego la tecla -> ") + c.shown}) << c.argument;
  }
}

struct FailureCase {
  const char* key;
  std::vector<std::string> failing;  // injector operations that throw
  bool raw_fails;
  ActionLog actions;
  const char* error;
};

TEST(HandleKey, AFailingStepIsWrittenAndEndsTheRule) {
  const FailureCase cases[] = {
      {"wintab", {"hotkey"}, false, {}, "hotkey failed"},  // no Right arrow after the chord
      {"wintab", {}, true, {"hotkey ctrl+alt+tab"}, "vk failed"},
      {"tab", {}, true, {}, "vk failed"},
      {"esc", {"press"}, false, {}, "press failed"},
      {"back", {"hotkey"}, false, {}, "hotkey failed"},
  };
  for (const auto& c : cases) {
    ActionLog actions;
    RecordingInjector injector(actions, c.failing);
    RecordingRawKeyboard raw(actions, c.raw_fails);
    Lines lines;
    const boost::json::value argument = {{"key", c.key}};
    EXPECT_NO_THROW(handle_key(argument, injector, raw,
                               [&](std::string_view line) { lines.emplace_back(line); }));
    EXPECT_EQ(actions, c.actions) << c.key;
    EXPECT_EQ(lines, (Lines{std::string("DEBUG: Llego la tecla -> ") + c.key,
                            std::string("Error de tecla: ") + c.error}))
        << c.key;
  }
}

TEST(HandleKey, NonObjectArgumentFailsBeforeAnyLine) {
  for (const char* argument : {R"("tab")", "null", R"(["tab"])", "7"}) {
    ActionLog actions;
    RecordingInjector injector(actions);
    RecordingRawKeyboard raw(actions);
    Lines lines;
    EXPECT_THROW(handle_key(boost::json::parse(argument), injector, raw,
                            [&](std::string_view line) { lines.emplace_back(line); }),
                 std::invalid_argument)
        << argument;
    EXPECT_TRUE(lines.empty()) << argument;
    EXPECT_TRUE(actions.empty()) << argument;
  }
}

struct TextCase {
  const char* argument;
  ActionLog actions;
  bool fails = false;
};

TEST(HandleTypeText, TypesTrueText) {
  const TextCase cases[] = {
      {R"({"text":"hola"})", {"write hola"}},
      {R"({"text":"ñandú €"})", {"write ñandú €"}},
      {R"({"text":"false"})", {"write false"}},
      {R"({"text":"a\r\nb\rc\nd\te"})", {"write a\nb\nc\nd\te"}},  // a line break is one LF
      {R"({})", {}},
      {R"({"text":""})", {}},
      {R"({"text":null})", {}},
      {R"({"text":0})", {}},
      {R"({"text":false})", {}},
      {R"({"text":[]})", {}},
      // true values that are not text fail rather than type their JSON
      {R"({"text":5})", {}, true},
      {R"({"text":true})", {}, true},
      {R"({"text":["a"]})", {}, true},
      {R"({"text":"ab\u0007"})", {}, true},  // no key types a control character
      {R"("hola")", {}, true},
  };
  for (const auto& c : cases) {
    ActionLog actions;
    RecordingInjector injector(actions);
    const auto argument = boost::json::parse(c.argument);
    if (c.fails) {
      EXPECT_THROW(handle_type_text(argument, injector), std::invalid_argument) << c.argument;
    } else {
      EXPECT_NO_THROW(handle_type_text(argument, injector)) << c.argument;
    }
    EXPECT_EQ(actions, c.actions) << c.argument;
  }
}

// Counted in characters, not bytes, and a CR LF counts once, as it types once.
TEST(HandleTypeText, TypesAtMostTheBoundInOneEvent) {
  const std::string bound_in_characters = std::string(4999, 'a') + "\xc3\xb1";  // 5000
  struct LengthCase {
    std::string text;
    bool types;
  };
  std::string euros;
  for (int i = 0; i < 5000; ++i) euros += "\xe2\x82\xac";
  std::string line_breaks;
  for (int i = 0; i < 5000; ++i) line_breaks += "\r\n";
  const LengthCase cases[] = {
      {bound_in_characters, true},
      {euros, true},
      {line_breaks, true},
      {std::string(5001, 'a'), false},
      {euros + "a", false},
      {std::string(1'000'000, 'x'), false},
  };
  for (const auto& c : cases) {
    ActionLog actions;
    RecordingInjector injector(actions);
    const boost::json::value argument = {{"text", c.text}};
    if (c.types) {
      EXPECT_NO_THROW(handle_type_text(argument, injector)) << c.text.size();
      EXPECT_EQ(actions.size(), 1u) << c.text.size();
    } else {
      try {
        handle_type_text(argument, injector);
        ADD_FAILURE() << c.text.size() << " bytes were typed";
      } catch (const std::invalid_argument& error) {
        EXPECT_TRUE(std::string(error.what()).ends_with("one type_text types at most 5000"))
            << error.what();
      }
      EXPECT_EQ(actions, ActionLog{}) << c.text.size();
    }
  }
}

TEST(HandleTypeText, LetsInjectorFailuresThrough) {
  ActionLog actions;
  RecordingInjector injector(actions, {"write"});
  EXPECT_THROW(handle_type_text(boost::json::parse(R"({"text":"x"})"), injector),
               std::runtime_error);
}

}  // namespace
}  // namespace zovan::input
