// One instance per user session: a named mutex in the session's own namespace, held for the life
// of the process (the system drops it when the process ends, however it ends). A later start
// posts the running window a registered message, which the window answers itself.
#include <chrono>
#include <stdexcept>
#include <thread>

#include <windows.h>

#include "core/diagnostics.h"
#include "platform/win32_text.h"
#include "shell/single_instance.h"
#include "shell/win32/zovan_window_win32.h"

namespace zovan::shell {
namespace {

using namespace std::chrono_literals;

constexpr wchar_t mutex_name[] = L"Local\\ZOVAN-single-instance";
// How long a second start looks for the window: the first may have taken the mutex a moment
// before it made its window.
constexpr auto window_wait = 10s;

// Asks the running instance's window to show itself; false when it has no window (yet).
bool ask_to_show() {
  const HWND window = FindWindowW(win32::main_window_class, nullptr);
  if (window == nullptr) return false;
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  // This start is the user's latest action, so it may hand the foreground on.
  AllowSetForegroundWindow(owner);
  return PostMessageW(window, win32::show_request_message(), 0, 0) != FALSE;
}

class Win32SingleInstance final : public SingleInstance {
 public:
  explicit Win32SingleInstance(HANDLE mutex) : mutex_(mutex) {}
  ~Win32SingleInstance() override { CloseHandle(mutex_); }
  Win32SingleInstance(const Win32SingleInstance&) = delete;
  Win32SingleInstance& operator=(const Win32SingleInstance&) = delete;

  void serve_show_requests(std::function<void()>) override {}

 private:
  HANDLE mutex_;
};

}  // namespace

std::unique_ptr<SingleInstance> SingleInstance::claim() {
  // Tried again while the holder has no window: it may be starting, or ending (a process that
  // was killed a moment ago can still hold the mutex).
  const auto deadline = std::chrono::steady_clock::now() + window_wait;
  for (;;) {
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, mutex_name);
    if (mutex == nullptr) {
      throw std::runtime_error(platform::win32::last_error_message("CreateMutexW"));
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      return std::make_unique<Win32SingleInstance>(mutex);
    }
    CloseHandle(mutex);
    if (ask_to_show()) return nullptr;
    if (std::chrono::steady_clock::now() > deadline) {
      write_event_report("the running ZOVAN showed no window to bring up");
      return nullptr;
    }
    std::this_thread::sleep_for(100ms);
  }
}

}  // namespace zovan::shell
