// Keys and typed text through the real X11 injector and raw keyboard, checked against what the
// recorder window received.
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/utf8_text.h"
#include "x_desk.h"

namespace zovan::testing {
namespace {

using platform::Key;
using platform::RawKey;
using X11Keys = X11InputTest;
using X11Text = X11InputTest;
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

TEST_F(X11Keys, EveryKeyArrivesAsItsKeysym) {
  const struct {
    Key key;
    const char* keysym;
  } cases[] = {
      {Key::ctrl, "Control_L"},
      {Key::alt, "Alt_L"},
      {Key::tab, "Tab"},
      {Key::esc, "Escape"},
      {Key::left, "Left"},
      {Key::backspace, "BackSpace"},
      {Key::volume_mute, "XF86AudioMute"},
      {Key::volume_up, "XF86AudioRaiseVolume"},
      {Key::volume_down, "XF86AudioLowerVolume"},
      {Key::play_pause, "XF86AudioPlay"},
  };
  for (const auto& c : cases) {
    injector->press(c.key);
    EXPECT_EQ(desk.received(), stroke(c.keysym)) << c.keysym;
  }
}

TEST_F(X11Keys, ChordsAndRawStrokesArriveInOrder) {
  const Key ctrl_alt_tab[] = {Key::ctrl, Key::alt, Key::tab};
  const Key alt_left[] = {Key::alt, Key::left};
  injector->hotkey(ctrl_alt_tab);
  raw_keyboard->press(RawKey::right);
  raw_keyboard->press(RawKey::right);
  raw_keyboard->press(RawKey::enter);
  injector->hotkey(alt_left);
  EXPECT_EQ(desk.received(), chord({"Control_L", "Alt_L", "Tab"}) + stroke("Right") +
                                 stroke("Right") + stroke("Return") + chord({"Alt_L", "Left"}));
}

TEST_F(X11Keys, KeysMissingFromTheKeymapArriveThroughASpareKeycode) {
  desk.remove_from_keymap("XF86AudioMute");
  desk.remove_from_keymap("Escape");
  injector->press(Key::volume_mute);
  const Key keys[] = {Key::ctrl, Key::esc};
  injector->hotkey(keys);
  EXPECT_EQ(desk.received(), stroke("XF86AudioMute") + chord({"Control_L", "Escape"}));
}

TEST_F(X11Text, TypesEveryCharacterInOrderOnAnyLayout) {
  const std::u32string texts[] = {
      U"hola",
      U"ñandú €",
      U"\U0001F600 \U0001F44D",  // emoji
      U"Hola, ¿qué tal? 123 @#$ zy ZY ß Ø",
      // more distinct characters missing from the keymap than it has free keycodes
      U"日本語のテキストを入力します。漢字と仮名が混ざっています。",
  };
  for (const char* layout : {"us", "es", "de"}) {
    desk.use_layout(layout);
    const auto keymap_before = desk.core_keymap();
    for (const auto& text : texts) {
      injector->type_text(text);
      EXPECT_EQ(desk.typed_text(), utf8_of(text)) << "layout " << layout;
    }
    // Borrowed keycodes are given back once typing has settled.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (desk.core_keymap() != keymap_before && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(desk.core_keymap(), keymap_before) << "layout " << layout;
  }
}

TEST_F(X11Text, LineFeedsAndTabsAreTheirKeys) {
  injector->type_text(U"a\tb\nc\n\nd");
  Lines keys;
  for (const auto& line : desk.received()) {
    if (line.starts_with("key_press ")) keys.push_back(line.substr(10, line.find(' ', 10) - 10));
  }
  EXPECT_EQ(keys, (Lines{"a", "Tab", "b", "Return", "c", "Return", "Return", "d"}));
}

TEST_F(X11Text, RefusesControlCharactersBeforeTypingAnything) {
  EXPECT_THROW(injector->type_text(U"ab\x07"), std::invalid_argument);
  EXPECT_THROW(injector->type_text(U"ab\x85"), std::invalid_argument);
  EXPECT_EQ(desk.received(), Lines{});
}

TEST_F(X11Text, ThreadsSharingTheInjectorKeepEachTextWhole) {
  const std::vector<std::u32string> words = {U"uno", U"dos", U"tres", U"ñu€"};
  std::vector<std::thread> threads;
  for (const auto& word : words) {
    threads.emplace_back([&, word] {
      for (int i = 0; i < 3; ++i) {
        injector->type_text(word);
        injector->move_relative(1, 0);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  const auto lines = desk.received();
  std::string typed = XDesk::text_of(lines);
  std::string keys;
  for (const auto& line : lines) keys += line.starts_with("key_press") ? line + "\n" : "";
  // Texts interleave only whole: removing every word once per round leaves nothing.
  for (const auto& word : words) {
    const std::string utf8_word = utf8_of(word);
    for (int i = 0; i < 3; ++i) {
      const auto at = typed.find(utf8_word);
      ASSERT_NE(at, std::string::npos) << typed << " left of:\n" << keys;
      typed.erase(at, utf8_word.size());
    }
  }
  EXPECT_EQ(typed, "");
}

}  // namespace
}  // namespace zovan::testing
