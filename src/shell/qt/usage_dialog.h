#pragma once

class QWidget;

namespace zovan::shell {

// Opens a new usage dialog over `parent`: a separate, non-modal window kept above all others,
// freed when the user closes it. Earlier dialogs stay open. Returns the dialog.
QWidget* open_usage_dialog(QWidget* parent);

}  // namespace zovan::shell
