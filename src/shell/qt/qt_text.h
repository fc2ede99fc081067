#pragma once

#include <QColor>
#include <QString>
#include <string_view>

namespace zovan::shell {

// The shared texts are UTF-8; Qt wants them as QString.
inline QString qt_text(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline QColor qt_colour(std::string_view hex) { return QColor(qt_text(hex)); }

}  // namespace zovan::shell
