#include "shell/qt/fonts.h"

#include <QFontInfo>

#include "shell/qt/qt_text.h"

namespace zovan::shell {

QFont with_emoji_font(QFont base) {
  // Qt 6.4 takes the first family it has as the main font, so an alias such as "Helvetica"
  // (which fontconfig maps to a real family) would hand the main role to the emoji font, and
  // digits and spaces would come from it. The real family goes second to prevent that; the
  // emoji font comes last, for what the text fonts lack.
  const QString asked = base.family();
  QString real = QFontInfo(base).family();
  // QFontInfo names the foundry too ("Nimbus Sans [urw]"), which a family list does not match.
  real = real.left(real.indexOf(QStringLiteral(" [")));
  QStringList families{asked};
  if (real != asked) families << real;
  families << qt_text(layout::emoji_font_family);
  base.setFamilies(families);
  return base;
}

QFont make_font(const layout::FontStyle& style) {
  QFont font(qt_text(style.family));
  // Pixels, the unit of the window sizes too, so text and window keep their proportions on
  // every display; Qt scales both by the display's device pixel ratio.
  font.setPixelSize(style.size);
  font.setBold(style.bold);
  return with_emoji_font(font);
}

}  // namespace zovan::shell
