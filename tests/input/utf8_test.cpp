#include "input/utf8.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "input/key_names.h"
#include "input/typeable_text.h"

namespace zovan::input {
namespace {

TEST(DecodeUtf8, GivesCodePoints) {
  EXPECT_EQ(decode_utf8("hola"), U"hola");
  EXPECT_EQ(decode_utf8("ñandú €"), U"ñandú €");
  EXPECT_EQ(decode_utf8("\xf0\x9f\x98\x80!"), U"\U0001F600!");
  EXPECT_EQ(decode_utf8("\xf4\x8f\xbf\xbf"), U"\U0010FFFF");
  EXPECT_EQ(decode_utf8(""), U"");
}

TEST(DecodeUtf8, RefusesMalformedText) {
  for (const char* bad : {
           "\x80",              // stray continuation byte
           "a\xc3",             // cut short
           "\xc3(",             // missing continuation
           "\xc0\xaf",          // overlong '/'
           "\xe0\x80\xaf",      // overlong, three bytes
           "\xed\xa0\x80",      // surrogate
           "\xf4\x90\x80\x80",  // past U+10FFFF
           "\xff",
       }) {
    EXPECT_THROW(decode_utf8(bad), std::invalid_argument) << testing::PrintToString(bad);
  }
}

TEST(TypeableCharacters, FoldsLineBreaksAndRefusesOtherControlCharacters) {
  EXPECT_EQ(typeable_characters("a\r\nb\rc\nd\te \xe2\x82\xac"), U"a\nb\nc\nd\te \u20ac");
  EXPECT_EQ(typeable_characters("\r\r\n\n"), U"\n\n\n");
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"ab\x07", "cannot type control character 7: only tab and line breaks have keys"},
      {"\x7f", "cannot type control character 127: only tab and line breaks have keys"},
      {"\xc2\x85", "cannot type control character 133: only tab and line breaks have keys"},
      // the encoding is checked whole first
      {"\x01\xc3", "text is not valid UTF-8 at byte 1"},
  };
  for (const auto& c : cases) {
    try {
      typeable_characters(c.text);
      ADD_FAILURE() << "no failure for " << testing::PrintToString(c.text);
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), c.error);
    }
  }
}

TEST(KeyNames, UnknownNameListsTheKnownOnes) {
  EXPECT_EQ(key_named("volumemute"), platform::Key::volume_mute);
  EXPECT_EQ(key_name(platform::Key::play_pause), "playpause");
  EXPECT_FALSE(find_key("Ctrl"));
  try {
    key_named("enter");
    FAIL() << "no failure";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(),
                 "unknown key name 'enter'; the key names are ctrl, alt, tab, esc, left, "
                 "backspace, volumemute, volumeup, volumedown, playpause");
  }
}

}  // namespace
}  // namespace zovan::input
