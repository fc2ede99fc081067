// The tray residency's logic, on the offscreen platform with a tray pretended present. The real
// notification area is exercised by the desktop test under a tray host.
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTest>

#include "shell/qt/zovan_app.h"

#include "shell_fixture.h"

namespace zovan::shell {
namespace {

using TrayTest = test_support::ShellFixture;

void settle() {
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QAction* menu_item(const QSystemTrayIcon* icon, int index) {
  return icon->contextMenu()->actions().value(index);
}

TEST_F(TrayTest, CloseHidesTheWindowBehindOneFreshIcon) {
  ZOVANApp& window = make_window(true);
  window.show();
  EXPECT_EQ(window.tray_icon(), nullptr);
  EXPECT_FALSE(window.close()) << "the close request must not close the window";
  settle();

  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.shell_state(), ShellState::hidden);
  QSystemTrayIcon* icon = window.tray_icon();
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(icon->isVisible());
  EXPECT_EQ(icon->objectName(), QStringLiteral("ZOVAN"));
  EXPECT_EQ(icon->toolTip(), QStringLiteral("ZOVAN Servidor"));
  EXPECT_FALSE(icon->icon().isNull());
  ASSERT_NE(icon->contextMenu(), nullptr);
  const QStringList items = [&] {
    QStringList texts;
    for (QAction* a : icon->contextMenu()->actions()) texts << a->text();
    return texts;
  }();
  EXPECT_EQ(items, QStringList({"Despertar a Zova (Abrir)", "Cerrar ZOVAN por completo"}));
  EXPECT_EQ(icon->contextMenu()->defaultAction(), nullptr);
  EXPECT_TRUE(state_.server_running.load());
}

TEST_F(TrayTest, RestoreRemovesTheIconAndBringsTheWindowBackThroughTheLoop) {
  ZOVANApp& window = make_window(true);
  window.show();
  window.close();
  QPointer<QSystemTrayIcon> first = window.tray_icon();
  QPointer<QMenu> first_menu = first->contextMenu();
  menu_item(first, 0)->trigger();
  EXPECT_EQ(window.tray_icon(), nullptr);
  EXPECT_FALSE(window.isVisible()) << "the restore is posted, not done inside the menu action";
  settle();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.shell_state(), ShellState::shown);
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(first_menu.isNull());

  // The second hide makes a new icon and menu; the old ones are gone, so one icon at a time.
  window.close();
  settle();
  ASSERT_NE(window.tray_icon(), nullptr);
  EXPECT_TRUE(window.tray_icon()->isVisible());
  EXPECT_EQ(window.findChildren<QSystemTrayIcon*>().size(), 1);
  EXPECT_EQ(window.findChildren<QMenu*>().size(), 1);
  EXPECT_EQ(process_ends_, 0);
}

TEST_F(TrayTest, QuitStopsTheLoopsRemovesIconAndWindowThenEndsTheProcess) {
  ZOVANApp& window = make_window(true);
  window.show();
  window.close();
  settle();
  QPointer<QSystemTrayIcon> icon = window.tray_icon();
  menu_item(icon, 1)->trigger();
  EXPECT_FALSE(state_.server_running.load());
  EXPECT_EQ(process_ends_, 1);
  EXPECT_EQ(window.tray_icon(), nullptr);
  EXPECT_FALSE(icon->isVisible());
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(window.testAttribute(Qt::WA_WState_Created)) << "the native window is destroyed";
  EXPECT_EQ(window.shell_state(), ShellState::ended);
}

TEST_F(TrayTest, WithoutATrayCloseMinimisesAndNothingEnds) {
  ZOVANApp& window = make_window(false);
  window.show();
  QApplication::processEvents();
  window.close();
  settle();
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.isMinimized());
  EXPECT_EQ(window.tray_icon(), nullptr);
  EXPECT_EQ(window.shell_state(), ShellState::shown);
  EXPECT_TRUE(state_.server_running.load());
  EXPECT_EQ(process_ends_, 0);
}

}  // namespace
}  // namespace zovan::shell
