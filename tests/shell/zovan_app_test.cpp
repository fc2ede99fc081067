#include "shell/qt/zovan_app.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include "shell_fixture.h"

namespace zovan::shell {
namespace {

using test_support::ShellFixture;
using WindowTest = ShellFixture;

QString utf8(const char* bytes) { return QString::fromUtf8(bytes); }

TEST_F(WindowTest, ShowsTheExactTexts) {
  ZOVANApp& window = make_window();
  EXPECT_EQ(window.windowTitle(), utf8("ZOVAN - Tu compa\xC3\xB1"
                                       "ero de flojera"));
  EXPECT_EQ(window.lbl_title->text(), utf8("ZOVAN"));
  EXPECT_EQ(window.lbl_status->text(), utf8("\xF0\x9F\x9F\xA2 Zova est\xC3\xA1 escuchando..."));
  EXPECT_EQ(window.lbl_ip->text(), utf8("IP Local: 10.20.30.40"));
  EXPECT_EQ(window.btn_info->text(), utf8("\xE2\x84\xB9\xEF\xB8\x8F Informaci\xC3\xB3n de Uso"));
  // Labels must not read markup out of the texts.
  for (QLabel* label : {window.lbl_title, window.lbl_status, window.lbl_ip}) {
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
  }
}

TEST_F(WindowTest, AsksForTheAddressOnceAndShowsWhateverTheProbeGives) {
  for (const char* address : {"192.168.1.20", "127.0.0.1"}) {
    local_ip_ = address;
    probes_ = 0;
    ZOVANApp& window = make_window();
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.lbl_ip->text(), QStringLiteral("IP Local: ") + address);
    EXPECT_EQ(probes_, 1) << address;
  }
}

TEST_F(WindowTest, UsesTheFontsOfTheTableWithTheEmojiFontNamed) {
  ZOVANApp& window = make_window();
  // Sizes in pixels, like the window's.
  const struct {
    QLabel* label;
    int pixel_size;
    bool bold;
  } cases[] = {
      {window.lbl_title, 28, true},
      {window.lbl_status, 14, false},
      {window.lbl_ip, 12, false},
  };
  for (const auto& c : cases) {
    const QFont font = c.label->font();
    const std::string name = c.label->objectName().toStdString();
    EXPECT_EQ(font.families().front(), QStringLiteral("Helvetica")) << name;
    EXPECT_EQ(font.families().back(), QStringLiteral("Noto Color Emoji")) << name;
    EXPECT_EQ(font.pixelSize(), c.pixel_size) << name;
    EXPECT_EQ(font.bold(), c.bold) << name;
    // The emoji font must never become the main font: digits and spaces would come from it.
    const QFontInfo used(font);
    EXPECT_FALSE(used.family().startsWith(QStringLiteral("Noto Color Emoji"))) << name;
    EXPECT_EQ(used.bold(), c.bold) << name;
  }
  EXPECT_EQ(window.btn_info->font(), QApplication::font(window.btn_info)) << "theme default";
}

TEST_F(WindowTest, IsDarkWithAGreenStatusLineAndAGreenButton) {
  ZOVANApp& window = make_window();
  window.show();
  QApplication::processEvents();
  EXPECT_LT(window.palette().color(QPalette::Window).lightness(), 64);
  EXPECT_GT(window.lbl_title->palette().color(QPalette::WindowText).lightness(), 192);
  EXPECT_EQ(window.lbl_status->palette().color(QPalette::WindowText), QColor("#10b981"));

  // What is drawn, not only what is asked for: a dark corner and a green button.
  const QColor corner = window.grab().toImage().pixelColor(2, 2);
  EXPECT_LT(corner.lightness(), 64);
  const QImage button = window.btn_info->grab().toImage();
  const QColor middle = button.pixelColor(button.width() / 2, 2);
  EXPECT_GT(middle.green(), middle.red() + 40);
  EXPECT_GT(middle.green(), middle.blue() + 40);
}

TEST_F(WindowTest, HasAFixedSize) {
  ZOVANApp& window = make_window();
  window.show();
  window.resize(500, 400);
  QApplication::processEvents();
  EXPECT_EQ(window.size(), QSize(350, 250));
  EXPECT_EQ(window.minimumSize(), QSize(350, 250));
  EXPECT_EQ(window.maximumSize(), QSize(350, 250));
}

// Stacked top to bottom in table order, each centred, with the table's space above and below
// (neighbouring spaces add up) and nothing added at the sides.
TEST_F(WindowTest, StacksTheWidgetsCentredWithTheTableSpacing) {
  ZOVANApp& window = make_window();
  window.show();
  QApplication::processEvents();
  const QWidget* column[] = {window.lbl_title, window.lbl_status, window.lbl_ip, window.btn_info};
  const int gaps_above[] = {20, 5 + 5, 5 + 5, 5 + 15};
  int previous_bottom = 0;
  for (int i = 0; i < 4; ++i) {
    const QRect box = column[i]->geometry();
    const std::string name = column[i]->objectName().toStdString();
    EXPECT_EQ(box.top() - previous_bottom, gaps_above[i]) << name;
    EXPECT_EQ(box.size(), column[i]->sizeHint()) << name;
    const int left_margin = box.left();
    const int right_margin = 350 - (box.left() + box.width());
    EXPECT_LE(std::abs(left_margin - right_margin), 1) << name;
    previous_bottom = box.top() + box.height();
  }
  EXPECT_LE(previous_bottom + 10, 250) << "the column does not fit the window";
}

TEST_F(WindowTest, KeepsTheDefaultIconWhenTheFileIsMissingOrNotAnImage) {
  EXPECT_TRUE(make_window().windowIcon().isNull());
  QFile junk(work_path("zovan_logo.ico"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not an icon");
  junk.close();
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  ZOVANApp& window = make_window();
  EXPECT_TRUE(window.windowIcon().isNull());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(WindowTest, TakesItsIconFromTheWorkingDirectory) {
  ASSERT_TRUE(QFile::copy(ZOVAN_TEST_LOGO, work_path("zovan_logo.ico")));
  ZOVANApp& window = make_window();
  const QIcon icon = window.windowIcon();
  ASSERT_FALSE(icon.isNull());
  // Every size of the file is offered, so the window manager need not scale a single one.
  EXPECT_GE(icon.availableSizes().size(), 4);
  EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
  EXPECT_TRUE(icon.availableSizes().contains(QSize(256, 256)));
}

}  // namespace
}  // namespace zovan::shell
