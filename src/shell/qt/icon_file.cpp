#include "shell/qt/icon_file.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include "shell/qt/qt_text.h"
#include "shell/window_texts.h"

namespace zovan::shell {

QString icon_file_path() { return QDir::current().filePath(qt_text(texts::icon_file)); }

std::optional<QIcon> load_icon_file(const QString& path) {
  QImageReader reader(path);
  QIcon icon;
  // An .ico holds one image per size; the toolkit picks the closest for each use.
  do {
    const QImage image = reader.read();
    if (image.isNull()) break;
    icon.addPixmap(QPixmap::fromImage(image));
  } while (reader.jumpToNextImage());
  if (icon.isNull()) return std::nullopt;
  return icon;
}

QImage to_qimage(const RgbImage& image) {
  const QImage view(image.pixels.data(), image.width, image.height, image.width * 3,
                    QImage::Format_RGB888);
  return view.copy();
}

QIcon tray_image(const QString& path) {
  if (auto icon = load_icon_file(path)) return *icon;
  return QIcon(QPixmap::fromImage(to_qimage(make_fallback_tray_image())));
}

}  // namespace zovan::shell
