#include "shell/qt/emoji_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <cmath>

#include "shell/qt/qt_text.h"
#include "shell/window_layout.h"

namespace zovan::shell {

QList<QTextLayout::FormatRange> emoji_ranges(const QString& text, const QFont& emoji_font) {
  QTextCharFormat format;
  format.setFont(emoji_font, QTextCharFormat::FontPropertiesSpecifiedOnly);
  QList<QTextLayout::FormatRange> ranges;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const bool selected = i + length < text.size() && text.at(i + length) == QChar(0xFE0F);
    if (length == 2 || selected) {
      const auto span = static_cast<int>(length + (selected ? 1 : 0));
      ranges.append({static_cast<int>(i), span, format});
      i += span;
    } else {
      i += length;
    }
  }
  return ranges;
}

EmojiButton::EmojiButton(QWidget* parent) : QPushButton(parent) {}

void EmojiButton::lay_out(QTextLayout& layout, QSizeF& size) const {
  QFont emoji_font(qt_text(layout::emoji_font_family));
  emoji_font.setPixelSize(QFontInfo(font()).pixelSize());
  layout.setText(text());
  layout.setFont(font());
  layout.setFormats(emoji_ranges(text(), emoji_font));
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  size = QSizeF(line.naturalTextWidth(), line.height());
}

QSize EmojiButton::sizeHint() const {
  QTextLayout layout;
  QSizeF text_size;
  lay_out(layout, text_size);
  QStyleOptionButton option;
  initStyleOption(&option);
  const QSize contents(static_cast<int>(std::ceil(text_size.width())),
                       static_cast<int>(std::ceil(text_size.height())));
  return style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, this);
}

void EmojiButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();  // the style draws the panel; the text is ours
  painter.drawControl(QStyle::CE_PushButton, option);

  QTextLayout layout;
  QSizeF text_size;
  lay_out(layout, text_size);
  const QRectF area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
  const QPointF origin(area.center().x() - text_size.width() / 2,
                       area.center().y() - text_size.height() / 2);
  painter.setPen(option.palette.color(QPalette::ButtonText));
  layout.draw(&painter, origin);
}

}  // namespace zovan::shell
