// A window that changes colour every 20 ms, so that every captured frame differs from the one
// before: the changing desktop of bench/win32/program_cpu_wine.sh. (Under Wine, other X clients'
// windows are not seen to change by a Windows program's screen capture.)
#include <windows.h>

namespace {

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  static bool red = false;
  switch (message) {
    case WM_TIMER:
      red = !red;
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(window, &client);
      HBRUSH brush = CreateSolidBrush(red ? RGB(220, 30, 30) : RGB(30, 60, 220));
      FillRect(reinterpret_cast<HDC>(wparam), &client, brush);
      DeleteObject(brush);
      return 1;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

int main() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZovanBenchChangingWindow";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"changing", WS_POPUP | WS_VISIBLE,
                                600, 400, 400, 300, nullptr, nullptr, wc.hInstance, nullptr);
  SetTimer(window, 1, 20, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
}
