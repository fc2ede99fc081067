// Key words and typed text through the real X11 injector and raw keyboard, checked against what
// the recorder window received.
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "input/key_handlers.h"

#include "x11_desktop.h"

namespace zovan::input::testing {
namespace {

using X11Keys = X11Desktop;
using X11Text = X11Desktop;
using Lines = std::vector<std::string>;

Lines stroke(const std::string& keysym) {
  return {"key_press " + keysym + " -", "key_release " + keysym};
}

Lines chord(const Lines& keysyms) {
  Lines lines;
  for (const auto& keysym : keysyms) lines.push_back("key_press " + keysym + " -");
  for (auto keysym = keysyms.rbegin(); keysym != keysyms.rend(); ++keysym) {
    lines.push_back("key_release " + *keysym);
  }
  return lines;
}

Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct KeyCase {
  std::vector<const char*> arguments;  // key_press events, in order
  Lines expected;
};

TEST_F(X11Keys, KeyWordsArriveAsTheirKeys) {
  const KeyCase cases[] = {
      {{R"({"key":"wintab"})"}, chord({"Control_L", "Alt_L", "Tab"}) + stroke("Right")},
      {{R"({"key":"tab"})"}, stroke("Right")},
      {{R"({"key":"enter"})"}, stroke("Return")},
      {{R"({"key":"win"})"}, chord({"Control_L", "Escape"})},
      {{R"({"key":"back"})"}, chord({"Alt_L", "Left"})},
      {{R"({"key":"backspace"})"}, stroke("BackSpace")},
      {{R"({"key":"esc"})"}, stroke("Escape")},
      {{R"({"key":"volumemute"})"}, stroke("XF86AudioMute")},
      {{R"({"key":"volumeup"})"}, stroke("XF86AudioRaiseVolume")},
      {{R"({"key":"volumedown"})"}, stroke("XF86AudioLowerVolume")},
      {{R"({"key":"playpause"})"}, stroke("XF86AudioPlay")},
      {{R"({"key":"Backspace"})", R"({"key":"xyz"})", "{}"}, {}},
      {{R"({"key":"wintab"})", R"({"key":"tab"})", R"({"key":"tab"})", R"({"key":"enter"})"},
       chord({"Control_L", "Alt_L", "Tab"}) + stroke("Right") + stroke("Right") + stroke("Right") +
           stroke("Return")},
  };
  for (const auto& c : cases) {
    Lines diagnostics;
    for (const char* argument : c.arguments) {
      handle_key(boost::json::parse(argument), *injector, *raw_keyboard,
                 [&](std::string_view line) { diagnostics.emplace_back(line); });
    }
    EXPECT_EQ(received(), c.expected) << c.arguments.front();
    EXPECT_EQ(diagnostics.size(), c.arguments.size()) << "only DEBUG lines expected";
  }
}

TEST_F(X11Keys, NamedKeysMissingFromTheKeymapArriveThroughASpareKeycode) {
  remove_from_keymap("XF86AudioMute");
  remove_from_keymap("Escape");
  injector->press("volumemute");
  const std::string_view keys[] = {"ctrl", "esc"};
  injector->hotkey(keys);
  EXPECT_EQ(received(), stroke("XF86AudioMute") + chord({"Control_L", "Escape"}));
}

TEST_F(X11Keys, UnknownChordKeyFailsBeforeAnyKeyGoesDown) {
  const std::string_view keys[] = {"ctrl", "shift"};
  EXPECT_THROW(injector->hotkey(keys), std::invalid_argument);
  EXPECT_THROW(injector->press("enter"), std::invalid_argument);
  EXPECT_THROW(raw_keyboard->press_vk(9), std::invalid_argument);
  EXPECT_EQ(received(), Lines{});
}

TEST_F(X11Text, TypesEveryCharacterInOrderOnAnyLayout) {
  const char* texts[] = {
      "hola",
      "ñandú €",
      "\xf0\x9f\x98\x80 \xf0\x9f\x91\x8d",  // emoji
      "Hola, ¿qué tal? 123 @#$ zy ZY ß Ø",
      // more distinct characters missing from the keymap than it has free keycodes
      "日本語のテキストを入力します。漢字と仮名が混ざっています。",
  };
  for (const char* layout : {"us", "es", "de"}) {
    use_layout(layout);
    const auto keymap_before = core_keymap();
    for (const char* text : texts) {
      injector->write(text);
      EXPECT_EQ(typed_text(), text) << "layout " << layout;
    }
    // Borrowed keycodes are given back once typing has settled.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (core_keymap() != keymap_before && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(core_keymap(), keymap_before) << "layout " << layout;
  }
}

TEST_F(X11Text, LineBreaksAndTabsAreTheirKeys) {
  injector->write("a\tb\nc\r\nd");
  Lines keys;
  for (const auto& line : received()) {
    if (line.starts_with("key_press ")) keys.push_back(line.substr(10, line.find(' ', 10) - 10));
  }
  EXPECT_EQ(keys, (Lines{"a", "Tab", "b", "Return", "c", "Return", "d"}));
}

TEST_F(X11Text, RefusesUntypeableTextBeforeTypingAnything) {
  EXPECT_THROW(injector->write("ab\x07"), std::invalid_argument);
  EXPECT_THROW(injector->write("ab\xc3"), std::invalid_argument);
  EXPECT_EQ(received(), Lines{});
}

TEST_F(X11Text, HandlersSharingTheInjectorKeepEachTextWhole) {
  const std::vector<std::string> words = {"uno", "dos", "tres", "ñu€"};
  std::vector<std::thread> threads;
  for (const auto& word : words) {
    threads.emplace_back([&, word] {
      for (int i = 0; i < 3; ++i) {
        handle_type_text(boost::json::value{{"text", word}}, *injector);
        injector->move_relative(1, 0);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  const auto lines = received();
  std::string typed = text_of(lines);
  std::string keys;
  for (const auto& line : lines) keys += line.starts_with("key_press") ? line + "\n" : "";
  // Texts interleave only whole: removing every word once per round leaves nothing.
  for (const auto& word : words) {
    for (int i = 0; i < 3; ++i) {
      const auto at = typed.find(word);
      ASSERT_NE(at, std::string::npos) << typed << " left of:\n" << keys;
      typed.erase(at, word.size());
    }
  }
  EXPECT_EQ(typed, "");
}

}  // namespace
}  // namespace zovan::input::testing
