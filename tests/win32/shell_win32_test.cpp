#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32_handles.h"
#include "platform/win32_text.h"
#include "shell/win32/embedded_icon_win32.h"
#include "shell/win32/gdi_style_win32.h"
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

namespace zovan::shell::win32 {
namespace {

// An empty working directory of the test's own, left again at the end.
class ScratchWorkingDirectory {
 public:
  ScratchWorkingDirectory() {
    wchar_t previous[MAX_PATH] = {}, temporary[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    previous_ = previous;
    GetTempPathW(MAX_PATH, temporary);
    path_ = std::wstring(temporary) + L"zovan-icon-test-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(path_.c_str(), nullptr);
    SetCurrentDirectoryW(path_.c_str());
  }
  ~ScratchWorkingDirectory() {
    SetCurrentDirectoryW(previous_.c_str());
    DeleteFileW((path_ + L"\\zovan_logo.ico").c_str());
    RemoveDirectoryW(path_.c_str());
  }
  ScratchWorkingDirectory(const ScratchWorkingDirectory&) = delete;
  ScratchWorkingDirectory& operator=(const ScratchWorkingDirectory&) = delete;

 private:
  std::wstring previous_, path_;
};

// Writes zovan_logo.ico into the working directory: one 32x32 image of one opaque colour.
void write_one_colour_icon(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  constexpr int side = 32;
  std::vector<std::uint8_t> file;
  const auto put16 = [&](unsigned v) {
    file.push_back(static_cast<std::uint8_t>(v));
    file.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  const auto put32 = [&](unsigned v) {
    put16(v & 0xffff);
    put16(v >> 16);
  };
  const unsigned pixels = side * side * 4, mask = side * side / 8;
  put16(0), put16(1), put16(1);  // an icon file with one image
  file.push_back(side), file.push_back(side), file.push_back(0), file.push_back(0);
  put16(1), put16(32), put32(40 + pixels + mask), put32(6 + 16);
  put32(40), put32(side), put32(side * 2), put16(1), put16(32), put32(0), put32(pixels + mask);
  put32(0), put32(0), put32(0), put32(0);
  for (int i = 0; i < side * side; ++i) {
    file.insert(file.end(), {blue, green, red, 0xff});
  }
  file.insert(file.end(), mask, 0);  // every pixel opaque
  const HANDLE out = CreateFileW(L"zovan_logo.ico", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(out, file.data(), static_cast<DWORD>(file.size()), &written, nullptr);
  CloseHandle(out);
}

// The pixels of `icon` drawn at its system size over black, as 0xRRGGBB.
std::vector<std::uint32_t> pixels_of(HICON icon, int size) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB};
  void* bits = nullptr;
  platform::win32::MemoryDc dc(CreateCompatibleDC(nullptr));
  platform::win32::Bitmap canvas(
      CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  const HGDIOBJ previous = SelectObject(dc.get(), canvas.get());
  DrawIconEx(dc.get(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
  GdiFlush();
  std::vector<std::uint32_t> out(static_cast<const std::uint32_t*>(bits),
                                 static_cast<const std::uint32_t*>(bits) + size * size);
  for (std::uint32_t& p : out) p &= 0xffffff;
  SelectObject(dc.get(), previous);
  return out;
}

HICON program_icon_resource(int size) {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr),
                                       MAKEINTRESOURCEW(ZOVAN_ICON_RESOURCE), IMAGE_ICON, size,
                                       size, LR_SHARED));
}

struct ShownIcons {
  std::vector<std::uint32_t> window, tray;
};

// A window's big icon, then its tray icon after one close.
ShownIcons icons_shown() {
  ControlState state;
  ZovanWindow window(state, GetModuleHandleW(nullptr));
  const int big = GetSystemMetrics(SM_CXICON), small = GetSystemMetrics(SM_CXSMICON);
  ShownIcons shown;
  const auto window_icon =
      reinterpret_cast<HICON>(SendMessageW(window.handle(), WM_GETICON, ICON_BIG, 0));
  if (window_icon) shown.window = pixels_of(window_icon, big);
  SendMessageW(window.handle(), WM_CLOSE, 0, 0);
  if (window.tray_icon()) shown.tray = pixels_of(window.tray_icon()->image(), small);
  return shown;
}

TEST(Win32ShellIcons, WithoutTheIconFileTheProgramsOwnIconShows) {
  ScratchWorkingDirectory empty;
  const HICON own = program_icon_resource(GetSystemMetrics(SM_CXICON));
  ASSERT_NE(own, nullptr) << "the test program carries no icon resource";
  const ShownIcons shown = icons_shown();
  EXPECT_EQ(shown.window, pixels_of(own, GetSystemMetrics(SM_CXICON)));
  const int small = GetSystemMetrics(SM_CXSMICON);
  EXPECT_EQ(shown.tray, pixels_of(program_icon_resource(small), small));
  EXPECT_NE(shown.tray, pixels_of(make_fallback_icon().get(), small));
}

TEST(Win32ShellIcons, TheIconFileComesFirst) {
  ScratchWorkingDirectory folder;
  write_one_colour_icon(0xff, 0x00, 0x80);
  const ShownIcons shown = icons_shown();
  const std::size_t big = GetSystemMetrics(SM_CXICON), small = GetSystemMetrics(SM_CXSMICON);
  EXPECT_EQ(shown.window, std::vector<std::uint32_t>(big * big, 0xff0080));
  EXPECT_EQ(shown.tray, std::vector<std::uint32_t>(small * small, 0xff0080));
}

}  // namespace
}  // namespace zovan::shell::win32
