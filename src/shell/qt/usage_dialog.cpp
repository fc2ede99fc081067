#include "shell/qt/usage_dialog.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "shell/qt/fonts.h"
#include "shell/qt/qt_text.h"
#include "shell/usage_text.h"
#include "shell/window_layout.h"
#include "shell/window_texts.h"

namespace zovan::shell {

QWidget* open_usage_dialog(QWidget* parent) {
  auto* dialog = new QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint);
  dialog->setObjectName(QStringLiteral("usage_dialog"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(qt_text(texts::usage_title));

  auto* text = new QLabel(qt_text(usage_text()), dialog);
  text->setObjectName(QStringLiteral("lbl_usage"));
  text->setTextFormat(Qt::PlainText);
  text->setFont(make_font(layout::usage_font));
  text->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* column = new QVBoxLayout(dialog);
  const int margin = layout::usage_text_margin;
  column->setContentsMargins(margin, margin, margin, margin);
  // Lines flush left within the block; the block sits centred under the top margin.
  column->addWidget(text, 0, Qt::AlignHCenter | Qt::AlignTop);

  // The asked-for size, grown where the text needs more: with a wider stand-in for Helvetica
  // the usage lines would otherwise be cut off at the right.
  dialog->resize(QSize(layout::usage_dialog_size.width, layout::usage_dialog_size.height)
                     .expandedTo(dialog->minimumSizeHint()));
  dialog->show();
  return dialog;
}

}  // namespace zovan::shell
