#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32_text.h"
#include "shell/win32/zovan_window_win32.h"
#include "shell/window_texts.h"

#include "test_window.h"

namespace zovan::shell::win32 {
namespace {

std::wstring title_of(HWND window) {
  wchar_t buffer[256] = {};
  GetWindowTextW(window, buffer, 256);
  return buffer;
}

std::vector<HWND> usage_dialogs() {
  std::vector<HWND> found;
  EnumWindows(
      [](HWND window, LPARAM list) -> BOOL {
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (std::wstring(name) == L"ZovanUsageDialog" && IsWindowVisible(window)) {
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

class Win32Shell : public testing::Test {
 protected:
  void SetUp() override {
    ShowWindow(window_.handle(), SW_SHOWNORMAL);
    test::pump_messages();
  }
  ControlState state_;
  ZovanWindow window_{state_, GetModuleHandleW(nullptr)};
};

TEST_F(Win32Shell, WindowHasItsTitleAndFixedSize) {
  EXPECT_EQ(platform::win32::to_utf8(title_of(window_.handle())), texts::window_title);
  RECT client;
  GetClientRect(window_.handle(), &client);
  // The test process is not DPI-aware: 96 DPI, so sizes are the layout's own.
  EXPECT_EQ(client.right, 350);
  EXPECT_EQ(client.bottom, 250);
  const LONG_PTR style = GetWindowLongPtrW(window_.handle(), GWL_STYLE);
  EXPECT_FALSE(style & WS_THICKFRAME) << "resizable";
  EXPECT_FALSE(style & WS_MAXIMIZEBOX) << "maximisable";
}

TEST_F(Win32Shell, EachPressOpensAnotherTopmostUsageDialog) {
  for (int press = 0; press < 3; ++press) {
    SendMessageW(window_.info_button(), BM_CLICK, 0, 0);
  }
  test::pump_until([] { return usage_dialogs().size() >= 3; });
  const std::vector<HWND> dialogs = usage_dialogs();
  ASSERT_EQ(dialogs.size(), 3u);
  for (HWND dialog : dialogs) {
    EXPECT_EQ(platform::win32::to_utf8(title_of(dialog)), texts::usage_title);
    EXPECT_TRUE(GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST);
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, 380);
    EXPECT_EQ(client.bottom, 250);
    DestroyWindow(dialog);
  }
  EXPECT_TRUE(IsWindowVisible(window_.handle())) << "the main window stays as it was";
}

TEST_F(Win32Shell, ClosingHidesTheWindowAndRestoringBringsItBack) {
  for (int round = 0; round < 2; ++round) {
    SendMessageW(window_.handle(), WM_CLOSE, 0, 0);
    test::pump_messages();
    ASSERT_TRUE(IsWindow(window_.handle())) << "closing destroyed the window";
    // Wine's desktop has a notification area, so the window goes there, not to the taskbar.
    ASSERT_EQ(window_.state(), ShellState::hidden) << "round " << round;
    EXPECT_FALSE(IsWindowVisible(window_.handle()));
    // The tray menu's restore item posts this.
    PostMessageW(window_.handle(), restore_message, 0, 0);
    test::pump_until([&] { return IsWindowVisible(window_.handle()) != FALSE; });
    EXPECT_EQ(window_.state(), ShellState::shown);
    EXPECT_TRUE(IsWindowVisible(window_.handle()));
  }
  EXPECT_TRUE(state_.server_running) << "only the quit item stops the server";
}

}  // namespace
}  // namespace zovan::shell::win32
