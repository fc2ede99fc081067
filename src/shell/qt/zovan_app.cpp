#include "shell/qt/zovan_app.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include "shell/qt/emoji_button.h"
#include "shell/qt/fonts.h"
#include "shell/qt/icon_file.h"
#include "shell/qt/qt_text.h"
#include "shell/qt/usage_dialog.h"
#include "shell/window_layout.h"
#include "shell/window_texts.h"

namespace zovan::shell {
namespace {

QLabel* make_label(std::string_view text, const layout::FontStyle& font, QWidget* parent) {
  auto* label = new QLabel(qt_text(text), parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(make_font(font));
  return label;
}

void add_padded(QVBoxLayout* column, QWidget* widget, layout::Padding padding) {
  column->addSpacing(padding.above);
  column->addWidget(widget, 0, Qt::AlignHCenter);
  column->addSpacing(padding.below);
}

}  // namespace

ZOVANApp::ZOVANApp(ControlState& state, ZOVANAppHooks hooks)
    : lbl_title(make_label(texts::title, layout::title_font, this)),
      lbl_status(make_label(texts::status, layout::status_font, this)),
      lbl_ip(make_label({}, layout::ip_font, this)),
      btn_info(new EmojiButton(this)),
      state_(state),
      hooks_(std::move(hooks)) {
  setWindowTitle(qt_text(texts::window_title));
  setFixedSize(layout::window_size.width, layout::window_size.height);
  if (auto icon = load_icon_file(icon_file_path())) setWindowIcon(*icon);
  // The close button is bound in closeEvent.
  build_widgets(hooks_.probe_local_ip());
}

void ZOVANApp::build_widgets(const std::string& local_ip) {
  lbl_title->setObjectName(QStringLiteral("lbl_title"));
  lbl_status->setObjectName(QStringLiteral("lbl_status"));
  QPalette status_palette = lbl_status->palette();
  status_palette.setColor(QPalette::WindowText, qt_colour(layout::status_colour));
  lbl_status->setPalette(status_palette);

  lbl_ip->setObjectName(QStringLiteral("lbl_ip"));
  lbl_ip->setText(qt_text(texts::ip_prefix) + qt_text(local_ip));

  btn_info->setObjectName(QStringLiteral("btn_info"));
  btn_info->setText(qt_text(texts::info_button));
  connect(btn_info, &QPushButton::clicked, this, &ZOVANApp::show_info);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  add_padded(column, lbl_title, layout::title_padding);
  add_padded(column, lbl_status, layout::status_padding);
  add_padded(column, lbl_ip, layout::ip_padding);
  add_padded(column, btn_info, layout::info_button_padding);
  // The column hangs from the top; what is left of the height stays below it.
  column->addStretch(1);
}

QWidget* ZOVANApp::show_info() { return open_usage_dialog(this); }

void ZOVANApp::closeEvent(QCloseEvent* event) {
  event->ignore();
  const TrayHost tray = hooks_.tray_available() ? TrayHost::available : TrayHost::missing;
  switch (lifecycle_.handle(ShellEvent::close_requested, tray)) {
    case ShellAction::hide_to_tray:
      hide_to_tray();
      break;
    case ShellAction::minimise_to_taskbar:
      showMinimized();
      break;
    default:
      break;
  }
}

}  // namespace zovan::shell
