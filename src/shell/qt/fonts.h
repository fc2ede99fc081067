#pragma once

#include <QFont>

#include "shell/window_layout.h"

namespace zovan::shell {

// The font of the shared table, with the emoji font named after it so that the emoji in the
// texts are drawn in colour.
QFont make_font(const layout::FontStyle& style);

// `base` with the emoji font named after its own family.
QFont with_emoji_font(QFont base);

}  // namespace zovan::shell
