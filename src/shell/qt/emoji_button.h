#pragma once

#include <QList>
#include <QPushButton>
#include <QTextLayout>

namespace zovan::shell {

// The spans of `text` (UTF-16 offsets) to draw with the emoji font: a character followed by
// U+FE0F together with the selector, and every character outside the Basic Multilingual Plane.
QList<QTextLayout::FormatRange> emoji_ranges(const QString& text, const QFont& emoji_font);

// A push button whose emoji are drawn in colour. A plain QPushButton draws U+2139 U+FE0F from
// whichever text font has U+2139, as a black glyph; here the emoji font is used for exactly the
// emoji spans and the button's own font for the rest. text() stays the whole text.
class EmojiButton : public QPushButton {
  Q_OBJECT

 public:
  explicit EmojiButton(QWidget* parent);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The text laid out on one line, its natural size in `size`.
  void lay_out(QTextLayout& layout, QSizeF& size) const;
};

}  // namespace zovan::shell
