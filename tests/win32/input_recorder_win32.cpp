// The Windows counterpart of tests/support/input_recorder, for the end-to-end suite under Wine:
// a window over a known area of the desktop, and the same lines on standard output, flushed:
//
//   ready                          the window is up and the hooks are in place
//   key_press <keysym> <text>      the key as an X keysym name, text as UTF-8 hex or "-"
//   key_release <keysym>
//   button_press <n> <x> <y>       X button numbers (4 and 5: one wheel step up or down)
//   button_release <n> <x> <y>
//   motion <x> <y>
//
// Keys and buttons come from low-level hooks, so they are recorded whichever window has the
// focus (the program under test shows its own window after the recorder); pointer events only
// within the area, as the X recorder sees them only over its window. Coordinates are the
// virtual desktop's.
//
// Usage: input_recorder.exe WIDTHxHEIGHT+X+Y   (X and Y may be negative: 1920x1080-1920+0)
// Runs until killed.
#include <algorithm>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

RECT area{};
// A character beyond the BMP comes as two key strokes, one per UTF-16 half.
wchar_t pending_high_press = 0;
wchar_t pending_high_release = 0;

struct KeyName {
  DWORD vk;
  const char* keysym;
};

// The keys the program sends, under the names Xlib gives the same keys on a US keymap.
constexpr KeyName key_names[] = {
    {VK_BACK, "BackSpace"},
    {VK_TAB, "Tab"},
    {VK_RETURN, "Return"},
    {VK_ESCAPE, "Escape"},
    {VK_SPACE, "space"},
    {VK_LEFT, "Left"},
    {VK_UP, "Up"},
    {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"},
    {VK_SHIFT, "Shift_L"},
    {VK_LSHIFT, "Shift_L"},
    {VK_RSHIFT, "Shift_R"},
    {VK_CONTROL, "Control_L"},
    {VK_LCONTROL, "Control_L"},
    {VK_RCONTROL, "Control_R"},
    {VK_MENU, "Alt_L"},
    {VK_LMENU, "Alt_L"},
    {VK_RMENU, "Alt_R"},
    {VK_LWIN, "Super_L"},
    {VK_VOLUME_MUTE, "XF86AudioMute"},
    {VK_VOLUME_DOWN, "XF86AudioLowerVolume"},
    {VK_VOLUME_UP, "XF86AudioRaiseVolume"},
    {VK_MEDIA_PLAY_PAUSE, "XF86AudioPlay"},
};

std::string keysym_of(const KBDLLHOOKSTRUCT& key) {
  DWORD vk = key.vkCode;
  // A generic modifier sent with the extended flag is the right-hand one.
  if (key.flags & LLKHF_EXTENDED) {
    if (vk == VK_CONTROL) vk = VK_RCONTROL;
    if (vk == VK_MENU) vk = VK_RMENU;
  }
  for (const auto& name : key_names) {
    if (name.vk == vk) return name.keysym;
  }
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
    return std::string(1, static_cast<char>(vk >= 'A' && vk <= 'Z' ? vk - 'A' + 'a' : vk));
  }
  return "vk" + std::to_string(vk);
}

std::string utf8_hex(char32_t c) {
  unsigned char bytes[4];
  int n = 0;
  if (c < 0x80) {
    bytes[n++] = static_cast<unsigned char>(c);
  } else if (c < 0x800) {
    bytes[n++] = static_cast<unsigned char>(0xC0 | (c >> 6));
    bytes[n++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    bytes[n++] = static_cast<unsigned char>(0xE0 | (c >> 12));
    bytes[n++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    bytes[n++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
  } else {
    bytes[n++] = static_cast<unsigned char>(0xF0 | (c >> 18));
    bytes[n++] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
    bytes[n++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    bytes[n++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
  }
  std::string hex;
  for (int i = 0; i < n; ++i) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
    hex += digits;
  }
  return hex;
}

// Text typed through KEYEVENTF_UNICODE arrives as VK_PACKET with the UTF-16 unit as scan code.
// Returns false while half of a surrogate pair is held back.
bool packet_character(wchar_t unit, wchar_t& pending_high, char32_t& character) {
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    pending_high = unit;
    return false;
  }
  character = unit;
  if (unit >= 0xDC00 && unit <= 0xDFFF && pending_high != 0) {
    character = 0x10000 + ((static_cast<char32_t>(pending_high) - 0xD800) << 10) + (unit - 0xDC00);
  }
  pending_high = 0;
  return true;
}

void print_key(WPARAM message, const KBDLLHOOKSTRUCT& key) {
  const bool press = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  std::string name;
  std::string text = "-";
  if (key.vkCode == VK_PACKET) {
    char32_t character = 0;
    const auto unit = static_cast<wchar_t>(key.scanCode);
    if (!packet_character(unit, press ? pending_high_press : pending_high_release, character)) {
      return;
    }
    char shown[16];
    std::snprintf(shown, sizeof shown, "U%04X", static_cast<unsigned>(character));
    name = shown;
    if (character >= 0x20 && character != 0x7F) text = utf8_hex(character);
  } else {
    name = keysym_of(key);
    if (name.size() == 1) text = utf8_hex(static_cast<unsigned char>(name[0]));
    if (name == "space") text = "20";
  }
  if (press) {
    std::printf("key_press %s %s\n", name.c_str(), text.c_str());
  } else {
    std::printf("key_release %s\n", name.c_str());
  }
  std::fflush(stdout);
}

LRESULT CALLBACK keyboard_hook(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HC_ACTION) print_key(wparam, *reinterpret_cast<KBDLLHOOKSTRUCT*>(lparam));
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

void print_button(const char* what, int button, POINT at) {
  std::printf("%s %d %ld %ld\n", what, button, at.x, at.y);
}

// The hook runs before the pointer moves, and Wine gives a relative move's target there as sent,
// not yet held to the desktop as the pointer then is.
POINT on_desktop(POINT p) {
  const LONG left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const LONG top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const LONG right = left + GetSystemMetrics(SM_CXVIRTUALSCREEN) - 1;
  const LONG bottom = top + GetSystemMetrics(SM_CYVIRTUALSCREEN) - 1;
  return POINT{std::clamp(p.x, left, right), std::clamp(p.y, top, bottom)};
}

void print_mouse(WPARAM message, const MSLLHOOKSTRUCT& mouse) {
  const POINT at = on_desktop(mouse.pt);
  if (!PtInRect(&area, at)) return;
  switch (message) {
    case WM_MOUSEMOVE:
      std::printf("motion %ld %ld\n", at.x, at.y);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      print_button(message == WM_LBUTTONDOWN ? "button_press" : "button_release", 1, at);
      break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      print_button(message == WM_MBUTTONDOWN ? "button_press" : "button_release", 2, at);
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      print_button(message == WM_RBUTTONDOWN ? "button_press" : "button_release", 3, at);
      break;
    case WM_MOUSEWHEEL: {
      // X has no wheel: each step is a press and release of button 4 (up) or 5 (down).
      const int delta = static_cast<short>(HIWORD(mouse.mouseData));
      const int button = delta > 0 ? 4 : 5;
      for (int step = 0; step < (delta > 0 ? delta : -delta) / WHEEL_DELTA; ++step) {
        print_button("button_press", button, at);
        print_button("button_release", button, at);
      }
      break;
    }
    default:
      return;
  }
  std::fflush(stdout);
}

LRESULT CALLBACK mouse_hook(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HC_ACTION) print_mouse(wparam, *reinterpret_cast<MSLLHOOKSTRUCT*>(lparam));
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// A black window over the area, so clicks there land on it and on nothing of the program's.
HWND open_window() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZovanInputRecorder";
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  if (RegisterClassExW(&wc) == 0) return nullptr;
  HWND window =
      CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, wc.lpszClassName, L"input recorder",
                      WS_POPUP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                      nullptr, nullptr, wc.hInstance, nullptr);
  if (window != nullptr) {
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
  }
  return window;
}

bool parse_area(const char* text) {
  unsigned width = 0, height = 0;
  long x = 0, y = 0;
  char rest = 0;
  if (std::sscanf(text, "%ux%u%ld%ld%c", &width, &height, &x, &y, &rest) != 4) return false;
  if (width == 0 || height == 0) return false;
  area = RECT{x, y, x + static_cast<long>(width), y + static_cast<long>(height)};
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);  // line feeds, as the X recorder writes them
  if (argc != 2 || !parse_area(argv[1])) {
    std::fprintf(stderr, "usage: input_recorder.exe WIDTHxHEIGHT+X+Y\n");
    return 2;
  }
  if (open_window() == nullptr) {
    std::fprintf(stderr, "input_recorder: cannot open its window (error %lu)\n", GetLastError());
    return 1;
  }
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!SetWindowsHookExW(WH_KEYBOARD_LL, &keyboard_hook, instance, 0) ||
      !SetWindowsHookExW(WH_MOUSE_LL, &mouse_hook, instance, 0)) {
    std::fprintf(stderr, "input_recorder: cannot hook the input (error %lu)\n", GetLastError());
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  // Low-level hooks are called on this thread, through its message loop.
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
