#include "core/diagnostic_text.h"

#include <string>

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

namespace zovan {
namespace {

struct TextCase {
  std::string text;
  std::string shown;
};

TEST(PrintableText, EscapesWhatCouldBreakOrSteerALine) {
  const TextCase cases[] = {
      {"left", "left"},
      {"ñandú € \xf0\x9f\x98\x80 back\\slash", "ñandú € \xf0\x9f\x98\x80 back\\slash"},
      {"a\nDEBUG: forged line\r\t", "a\\nDEBUG: forged line\\r\\t"},
      {"\x1b[2J\x1b]0;title\x07", "\\u001b[2J\\u001b]0;title\\u0007"},
      {std::string("nul\0byte", 8), "nul\\u0000byte"},
      {"del\x7f", "del\\u007f"},
      // C1 controls: NEL ends a line on some terminals, CSI starts an escape sequence
      {"\xc2\x85\xc2\x9b" "31m\xc2\x80\xc2\x9f\xc2\xa0", "\\u0085\\u009b31m\\u0080\\u009f\xc2\xa0"},
      // bytes that are not UTF-8: stray, cut short, overlong, surrogate, past U+10FFFF
      {"\xff\xfe", "\\xff\\xfe"},
      {"a\x80z", "a\\x80z"},
      {"\xe2\x82", "\\xe2\\x82"},
      {"\xc0\xaf\xe0\x80\xaf", "\\xc0\\xaf\\xe0\\x80\\xaf"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"\xc3(", "\\xc3("},
  };
  for (const auto& c : cases) EXPECT_EQ(printable_text(c.text), c.shown) << c.text;
}

TEST(PrintableText, CutsAfter200CharactersWithAMarker) {
  const std::string a200(200, 'a');
  EXPECT_EQ(printable_text(a200), a200);
  EXPECT_EQ(printable_text(a200 + "b"), a200 + "…[201 bytes]");
  EXPECT_EQ(printable_text(std::string(990'000, 'x')), std::string(200, 'x') + "…[990000 bytes]");
  // Characters, not bytes, are counted; an escape is the one character it stands for.
  std::string euros;
  for (int i = 0; i < 300; ++i) euros += "€";
  std::string euros_200;
  for (int i = 0; i < 200; ++i) euros_200 += "€";
  EXPECT_EQ(printable_text(euros), euros_200 + "…[900 bytes]");
  std::string escapes_200;
  for (int i = 0; i < 200; ++i) escapes_200 += "\\n";
  EXPECT_EQ(printable_text(std::string(201, '\n')), escapes_200 + "…[201 bytes]");
  EXPECT_EQ(printable_text("abcdef", 3), "abc…[6 bytes]");
}

TEST(PrintableJson, IsJsonTextEscapedAndCut) {
  const TextCase cases[] = {
      {R"("up")", R"("up")"},
      {R"({"a":[1,2.5,null,true]})", R"({"a":[1,2.5E0,null,true]})"},
      {R"("a\nb\u001b\u0085")", "\"a\\nb\\u001b\\u0085\""},
  };
  for (const auto& c : cases) EXPECT_EQ(printable_json(boost::json::parse(c.text)), c.shown);

  const std::string long_text = "\"" + std::string(500'000, 'x') + "\"";
  EXPECT_EQ(printable_json(boost::json::parse(long_text)),
            "\"" + std::string(199, 'x') + "…[500002 bytes]");
  // Text that is not UTF-8 (a binary attachment in place of a string) shows as bytes.
  EXPECT_EQ(printable_json(boost::json::value(boost::json::string("\xff\xfe" "ab"))),
            "\"\\xff\\xfeab\"");
}

TEST(DiagnosticText, ShowsValuesAsALineDoes) {
  const TextCase cases[] = {
      {"2", "2"},
      {"-3", "-3"},
      {"2.0", "2.0"},
      {"2.5", "2.5"},
      {R"("tab")", "tab"},
      {R"("a\nb")", "a\\nb"},
      {R"("\u0085\u009b")", "\\u0085\\u009b"},
      {R"([2.0,{"k":"\u0085"}])", "[2.0,{\"k\":\"\\u0085\"}]"},
      {"null", "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(diagnostic_text(boost::json::parse(c.text)), c.shown);
  EXPECT_EQ(diagnostic_text(boost::json::value(std::string(1000, 'k'))),
            std::string(200, 'k') + "…[1000 bytes]");
}

}  // namespace
}  // namespace zovan
