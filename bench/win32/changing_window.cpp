// A window repainted every 20 ms in another colour with new grain, so that every captured frame
// differs from the one before and costs what detail costs to encode: the changing desktop of
// bench/win32/program_cpu_wine.sh. (Under Wine, other X clients' windows are not seen to change
// by a Windows program's screen capture.)
//   changing_window.exe [WIDTHxHEIGHT | still]
// 400x300 at (600, 400) by default; a size given is placed at the top left of the screen, so
// "1920x1080" changes the whole of such a monitor. "still" paints grain once over the whole
// screen, under the other windows: a backdrop with detail, as a desktop with a wallpaper and
// text has.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Shading from `base` with grain drawn anew from `seed`, so that no block of a frame is flat and
// the encoder works as it would on a photo or text.
void fill_with_grain(std::vector<std::uint32_t>& pixels, std::uint32_t base, std::uint32_t seed) {
  std::uint32_t state = seed * 2654435761u + 1;
  for (std::uint32_t& pixel : pixels) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    pixel = base ^ (state & 0x3f3f3f);
  }
}

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  static std::uint32_t tick = 0;
  static std::vector<std::uint32_t> pixels;
  switch (message) {
    case WM_TIMER:
      ++tick;
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(window, &client);
      const int width = client.right, height = client.bottom;
      pixels.resize(static_cast<std::size_t>(width) * height);
      fill_with_grain(pixels, tick % 2 ? 0xdc1e1e : 0x1e3cdc, tick);
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof(info.bmiHeader);
      info.bmiHeader.biWidth = width;
      info.bmiHeader.biHeight = -height;
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = BI_RGB;
      SetDIBitsToDevice(reinterpret_cast<HDC>(wparam), 0, 0, width, height, 0, 0, 0, height,
                        pixels.data(), &info, DIB_RGB_COLORS);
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

int main(int argc, char** argv) {
  int left = 600, top = 400, width = 400, height = 300;
  DWORD style = WS_EX_TOPMOST;
  bool changes = true;
  if (argc > 1 && std::strcmp(argv[1], "still") == 0) {
    left = 0;
    top = 0;
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
    style = WS_EX_NOACTIVATE;
    changes = false;
  } else if (argc > 1) {
    if (std::sscanf(argv[1], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
      std::fprintf(stderr, "changing_window: the size is WIDTHxHEIGHT, not %s\n", argv[1]);
      return 2;
    }
    left = 0;
    top = 0;
  }
  WNDCLASSW wc{};
  wc.lpfnWndProc = procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZovanBenchChangingWindow";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(style, wc.lpszClassName, L"changing", WS_POPUP | WS_VISIBLE,
                                left, top, width, height, nullptr, nullptr, wc.hInstance, nullptr);
  if (changes) SetTimer(window, 1, 20, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
}
