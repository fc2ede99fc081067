#include "shell/qt/dark_theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

#include "shell/qt/qt_text.h"
#include "shell/theme_colours.h"

namespace zovan::shell {
namespace {

QPalette dark_palette() {
  const QColor window = qt_colour(theme::window_background);
  const QColor text = qt_colour(theme::text);
  const QColor disabled = qt_colour(theme::disabled_text);
  QPalette palette;
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, qt_colour(theme::base_background));
  palette.setColor(QPalette::AlternateBase, qt_colour(theme::alternate_background));
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::ToolTipBase, qt_colour(theme::tooltip_background));
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::PlaceholderText, disabled);
  palette.setColor(QPalette::Button, qt_colour(theme::accent));
  palette.setColor(QPalette::ButtonText, qt_colour(theme::accent_text));
  palette.setColor(QPalette::Highlight, qt_colour(theme::accent));
  palette.setColor(QPalette::HighlightedText, qt_colour(theme::accent_text));
  palette.setColor(QPalette::Link, qt_colour(theme::accent));
  palette.setColor(QPalette::BrightText, Qt::white);
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, disabled);
  }
  return palette;
}

// Fusion draws buttons with a glossy gradient; a flat rounded accent reads better on the dark
// window. Only colours and shape are set, so each widget keeps the font it was given.
QString accent_button_style() {
  return QStringLiteral(
             "QPushButton { background-color: %1; color: %2; border: none; border-radius: %4px;"
             " padding: 6px 16px; }"
             "QPushButton:hover { background-color: %3; }"
             "QPushButton:pressed { background-color: %3; }")
      .arg(qt_text(theme::accent), qt_text(theme::accent_text), qt_text(theme::accent_hover))
      .arg(theme::button_corner_radius);
}

}  // namespace

void apply_dark_green_theme(QApplication& app) {
  app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  app.setPalette(dark_palette());
  app.setStyleSheet(accent_button_style());
}

}  // namespace zovan::shell
