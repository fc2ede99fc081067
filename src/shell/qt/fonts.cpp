#include "shell/qt/fonts.h"

#include "shell/qt/qt_text.h"

namespace zovan::shell {

QFont with_emoji_font(QFont base) {
  // Qt looks characters up family by family, so the text font keeps the letters and the emoji
  // font is asked only for what the text font lacks or must show as emoji (U+2139 U+FE0F).
  base.setFamilies({base.family(), qt_text(layout::emoji_font_family)});
  return base;
}

QFont make_font(const layout::FontSpec& spec) {
  QFont font(qt_text(spec.family));
  // Pixels, the unit of the window sizes too, so text and window keep their proportions on
  // every display; Qt scales both by the display's device pixel ratio.
  font.setPixelSize(spec.size);
  font.setBold(spec.bold);
  return with_emoji_font(font);
}

}  // namespace zovan::shell
