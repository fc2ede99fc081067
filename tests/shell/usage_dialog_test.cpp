#include "shell/qt/usage_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "shell/usage_text.h"

#include "shell_fixture.h"

namespace zovan::shell {
namespace {

using UsageDialogTest = test_support::ShellFixture;

QList<QWidget*> usage_dialogs() {
  QList<QWidget*> found;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QStringLiteral("usage_dialog") && w->isVisible()) found.append(w);
  }
  return found;
}

TEST_F(UsageDialogTest, EachPressOpensAnotherTopmostModelessDialog) {
  ZOVANApp& window = make_window();
  window.show();
  for (int i = 0; i < 3; ++i) QTest::mouseClick(window.btn_info, Qt::LeftButton);
  QApplication::processEvents();

  const QList<QWidget*> dialogs = usage_dialogs();
  ASSERT_EQ(dialogs.size(), 3);
  EXPECT_NE(dialogs[0], dialogs[1]);
  EXPECT_NE(dialogs[1], dialogs[2]);
  for (QWidget* dialog : dialogs) {
    EXPECT_TRUE(dialog->isWindow());
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(dialog->windowModality(), Qt::NonModal);
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Informaci\xC3\xB3n de Uso"));
    // 380x250 unless the text needs more room; it is never cut off.
    EXPECT_EQ(dialog->size(), QSize(380, 250).expandedTo(dialog->minimumSizeHint()));
  }
  // The main window stays usable while they are open.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(window.btn_info->isEnabled());
}

TEST_F(UsageDialogTest, HoldsTheUsageTextLeftAlignedWithTwentyAllRound) {
  ZOVANApp& window = make_window();
  QWidget* dialog = window.show_info();
  QApplication::processEvents();
  const auto labels = dialog->findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 1);
  const QLabel* text = labels.front();
  EXPECT_EQ(text->text(), QString::fromStdString(usage_text()));
  EXPECT_EQ(text->textFormat(), Qt::PlainText);
  EXPECT_TRUE(text->alignment().testFlag(Qt::AlignLeft));
  EXPECT_EQ(text->font().families().value(0), QStringLiteral("Helvetica"));
  EXPECT_EQ(text->font().pixelSize(), 13);
  EXPECT_EQ(dialog->layout()->contentsMargins(), QMargins(20, 20, 20, 20));
  // The whole text shows, with 20 to spare on each side.
  EXPECT_GE(text->width(), text->sizeHint().width());
  EXPECT_GE(text->height(), text->sizeHint().height());
  const QRect box = text->geometry();
  const int right_margin = dialog->width() - (box.left() + box.width());
  EXPECT_EQ(box.top(), 20);
  EXPECT_GE(box.left(), 20);
  EXPECT_GE(right_margin, 20);
  EXPECT_LE(std::abs(box.left() - right_margin), 1) << "the block is centred";
}

TEST_F(UsageDialogTest, ClosingADialogFreesItAndLeavesTheOthers) {
  ZOVANApp& window = make_window();
  QPointer<QWidget> first = window.show_info();
  QPointer<QWidget> second = window.show_info();
  first->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  ASSERT_FALSE(second.isNull());
  EXPECT_TRUE(second->isVisible());
}

}  // namespace
}  // namespace zovan::shell
