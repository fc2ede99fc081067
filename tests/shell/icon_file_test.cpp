#include "shell/qt/icon_file.h"

#include <QFile>
#include <QImage>

#include "shell_fixture.h"

namespace zovan::shell {
namespace {

using IconFileTest = test_support::ShellFixture;

QImage largest(const QIcon& icon) {
  QSize biggest;
  for (const QSize& s : icon.availableSizes()) {
    if (s.width() > biggest.width()) biggest = s;
  }
  return icon.pixmap(biggest).toImage().convertToFormat(QImage::Format_RGB888);
}

TEST_F(IconFileTest, TrayImageFallsBackToTheDrawnSquareWhenTheFileCannotBeRead) {
  QFile junk(work_path("broken.ico"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("\0\0\1\0garbage", 11);
  junk.close();
  for (const QString& path : {work_path("zovan_logo.ico"), work_path("broken.ico")}) {
    const QImage image = largest(tray_image(path));
    ASSERT_EQ(image.size(), QSize(64, 64)) << path.toStdString();
    EXPECT_EQ(image.pixelColor(15, 15), QColor(15, 23, 42));
    EXPECT_EQ(image.pixelColor(16, 16), QColor(56, 189, 248));
    EXPECT_EQ(image.pixelColor(48, 48), QColor(56, 189, 248));
    EXPECT_EQ(image.pixelColor(49, 49), QColor(15, 23, 42));
  }
}

TEST_F(IconFileTest, TrayImageComesFromTheFileWhenItReads) {
  const QIcon icon = tray_image(QStringLiteral(ZOVAN_TEST_LOGO));
  EXPECT_TRUE(icon.availableSizes().contains(QSize(256, 256)));
  EXPECT_NE(largest(icon).size(), QSize(64, 64));
}

}  // namespace
}  // namespace zovan::shell
