// A small X client for the input tests: a window over a known area that holds the keyboard
// focus and writes every key, button and pointer event it receives to standard output, one line
// each, flushed:
//
//   ready                          the window is up and owns the keyboard
//   key_press <keysym> <text>      keysym name as Xlib resolves it, text as UTF-8 hex or "-"
//   key_release <keysym>
//   button_press <n> <x> <y>       root coordinates
//   button_release <n> <x> <y>
//   motion <x> <y>
//
// Usage: input_recorder [--times] [WIDTHxHEIGHT+X+Y]   (default: the whole screen)
// With --times every event line ends with " @<ns>": CLOCK_MONOTONIC in nanoseconds, read as soon
// as Xlib hands the event over, so a latency measured to it leaves out the pipe and the reader.
// Runs until killed.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <time.h>
#include <xkbcommon/xkbcommon.h>

namespace {

struct Area {
  int x = 0;
  int y = 0;
  unsigned int width = 0;
  unsigned int height = 0;
};

std::string monotonic_suffix() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return " @" + std::to_string(static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec);
}

void print_key(XKeyEvent& event, const std::string& at) {
  char ignored[64];
  KeySym keysym = NoSymbol;
  XLookupString(&event, ignored, sizeof ignored, &keysym, nullptr);
  const char* name = XKeysymToString(keysym);
  std::string shown = name != nullptr ? name : "0x" + std::to_string(keysym);
  if (event.type == KeyRelease) {
    std::printf("key_release %s%s\n", shown.c_str(), at.c_str());
    return;
  }
  char text[16] = {};
  const int length = xkb_keysym_to_utf8(static_cast<xkb_keysym_t>(keysym), text, sizeof text);
  std::string hex;
  // xkb counts the terminating NUL; control characters are not text.
  for (int i = 0; i + 1 < length; ++i) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(text[i]));
    hex += digits;
  }
  if (hex.empty() || static_cast<unsigned char>(text[0]) < 0x20) hex = "-";
  std::printf("key_press %s %s%s\n", shown.c_str(), hex.c_str(), at.c_str());
}

bool grab_keyboard(Display* display, Window window) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    if (XGrabKeyboard(display, window, False, GrabModeAsync, GrabModeAsync, CurrentTime) ==
        GrabSuccess) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

Window open_window(Display* display, const Area& area) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;  // placed exactly where asked, window manager or not
  attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
  attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                          PointerMotionMask | StructureNotifyMask;
  const Window window =
      XCreateWindow(display, DefaultRootWindow(display), area.x, area.y, area.width, area.height, 0,
                    CopyFromParent, InputOutput, CopyFromParent,
                    CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
  XMapRaised(display, window);
  XEvent event;
  do {
    XNextEvent(display, &event);
  } while (event.type != MapNotify);
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "input_recorder: cannot open display\n");
    return 1;
  }
  Area area{0, 0, static_cast<unsigned int>(DisplayWidth(display, DefaultScreen(display))),
            static_cast<unsigned int>(DisplayHeight(display, DefaultScreen(display)))};
  bool times = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--times") == 0) {
      times = true;
      continue;
    }
    const int flags = XParseGeometry(argv[i], &area.x, &area.y, &area.width, &area.height);
    if ((flags & (WidthValue | HeightValue)) != (WidthValue | HeightValue)) {
      std::fprintf(stderr, "usage: input_recorder [--times] [WIDTHxHEIGHT+X+Y]\n");
      return 2;
    }
  }
  const Window window = open_window(display, area);
  if (!grab_keyboard(display, window)) {
    std::fprintf(stderr, "input_recorder: cannot grab the keyboard\n");
    return 1;
  }
  // Loads Xlib's copy of the keymap now; loaded lazily at the first key event it can miss
  // a change made just before.
  XKeysymToKeycode(display, XK_a);
  XSync(display, False);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("ready\n");
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    const std::string at = times ? monotonic_suffix() : std::string();
    switch (event.type) {
      case KeyPress:
      case KeyRelease:
        print_key(event.xkey, at);
        break;
      case ButtonPress:
      case ButtonRelease:
        std::printf("%s %u %d %d%s\n",
                    event.type == ButtonPress ? "button_press" : "button_release",
                    event.xbutton.button, event.xbutton.x_root, event.xbutton.y_root, at.c_str());
        break;
      case MotionNotify:
        std::printf("motion %d %d%s\n", event.xmotion.x_root, event.xmotion.y_root, at.c_str());
        break;
      case MappingNotify:
        // Characters typed through a borrowed keycode need the new mapping before their event.
        XRefreshKeyboardMapping(&event.xmapping);
        break;
      default:
        break;
    }
  }
}
