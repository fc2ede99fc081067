#pragma once

#include <QIcon>
#include <QString>
#include <optional>

#include "shell/fallback_tray_image.h"

namespace zovan::shell {

// zovan_logo.ico in the working directory, for the window icon and the tray image.
QString icon_file_path();

// Every image in the icon file at `path`, or nothing when it cannot be opened as an image.
std::optional<QIcon> load_icon_file(const QString& path);

// The file's icon, or the fallback tray image drawn afresh when the file cannot be read.
QIcon tray_image(const QString& path);

// The shared RGB pixels as a Qt image (a copy).
QImage to_qimage(const RgbImage& image);

}  // namespace zovan::shell
