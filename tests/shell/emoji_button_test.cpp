#include "shell/qt/emoji_button.h"

#include <QApplication>

#include "shell_fixture.h"

namespace zovan::shell {
namespace {

TEST(EmojiRanges, CoverEmojiWithTheirSelectorAndNothingElse) {
  using Spans = std::vector<std::pair<int, int>>;
  const struct {
    const char* text;
    Spans spans;
  } cases[] = {
      {"\xE2\x84\xB9\xEF\xB8\x8F Informaci\xC3\xB3n de Uso", {{0, 2}}},
      {"\xF0\x9F\x9F\xA2 Zova", {{0, 2}}},  // outside the BMP, no selector
      {"a\xF0\x9F\x9F\xA2\xEF\xB8\x8F"
       "b",
       {{1, 3}}},                   // pair and selector together
      {"x\xEF\xB8\x8F", {{0, 2}}},  // selector as the last character
      {"IP Local: 127.0.0.1", {}},
      {"", {}},
  };
  const QFont emoji_font(QStringLiteral("Noto Color Emoji"));
  for (const auto& c : cases) {
    Spans spans;
    for (const auto& range : emoji_ranges(QString::fromUtf8(c.text), emoji_font)) {
      spans.emplace_back(range.start, range.length);
      EXPECT_EQ(range.format.font().family(), QStringLiteral("Noto Color Emoji"));
    }
    EXPECT_EQ(spans, c.spans) << c.text;
  }
  // A lone high surrogate at the end is not read past.
  EXPECT_TRUE(emoji_ranges(QString(QChar(0xD83D)), emoji_font).isEmpty());
}

bool is_blue(QColor c) { return c.blue() > c.red() + 30 && c.blue() > c.green() + 10; }

// U+2139 U+FE0F is a steel-blue tile in the colour emoji font; drawn from a text font it would be a
// glyph in the button's text colour, with no blue anywhere on the green button.
TEST(EmojiButton, DrawsTheInformationEmojiInColour) {
  QWidget parent;
  EmojiButton button(&parent);
  button.setText(QString::fromUtf8("\xE2\x84\xB9\xEF\xB8\x8F Informaci\xC3\xB3n de Uso"));
  button.resize(button.sizeHint());
  const QImage image = button.grab().toImage();
  int blue = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) blue += is_blue(image.pixelColor(x, y));
  }
  EXPECT_GT(blue, 10);

  // The text fits the button, emoji included.
  QPushButton plain(&parent);
  plain.setText(QStringLiteral("Informaci\u00F3n de Uso"));
  EXPECT_GT(button.sizeHint().width(), plain.sizeHint().width());
  EXPECT_EQ(button.sizeHint().height(), plain.sizeHint().height());
}

}  // namespace
}  // namespace zovan::shell
