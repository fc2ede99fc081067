// Repaints one rectangle of the X screen with new detail each time a line arrives on standard
// input, so that a benchmark can change the screen once for every frame the program sends.
//   screen_painter WxH+X+Y [--dump FILE.bgra]
// The window stays on top of everything (override-redirect) until standard input closes.
// --dump also writes the first picture as BGRA, for Pillow's pipeline to encode the same detail.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

struct Geometry {
  int width = 0, height = 0, x = 0, y = 0;
};

Geometry parse(const std::string& text) {
  Geometry g;
  if (std::sscanf(text.c_str(), "%dx%d+%d+%d", &g.width, &g.height, &g.x, &g.y) != 4 ||
      g.width <= 0 || g.height <= 0) {
    throw std::runtime_error("geometry must be WxH+X+Y, not " + text);
  }
  return g;
}

// Shading with grain, moved by `frame`: every pixel changes from one picture to the next, and no
// block is of one colour, as in a video.
void draw(std::uint8_t* pixels, int stride, const Geometry& g, int frame,
          const std::vector<std::uint8_t>& grain) {
  for (int y = 0; y < g.height; ++y) {
    std::uint8_t* row = pixels + std::size_t(y) * stride;
    for (int x = 0; x < g.width; ++x) {
      const std::uint8_t n =
          grain[(std::size_t(y) * 977 + x + std::size_t(frame) * 131) % grain.size()];
      row[4 * x] = std::uint8_t((x + frame * 3) / 4 + n / 8);
      row[4 * x + 1] = std::uint8_t((y + frame * 5) / 3 + n / 8);
      row[4 * x + 2] = std::uint8_t((x + y) / 6 + frame * 7 + n / 8);
      row[4 * x + 3] = 0;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--dump")) {
      std::cerr << "usage: screen_painter WxH+X+Y [--dump FILE.bgra]\n";
      return 2;
    }
    const Geometry g = parse(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) throw std::runtime_error("no X display");
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, screen);
    const Window window = XCreateWindow(
        display, RootWindow(display, screen), g.x, g.y, unsigned(g.width), unsigned(g.height), 0,
        CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, window);
    const GC gc = XCreateGC(display, window, 0, nullptr);

    XShmSegmentInfo info{};
    XImage* image = XShmCreateImage(display, DefaultVisual(display, screen),
                                    unsigned(DefaultDepth(display, screen)), ZPixmap, nullptr,
                                    &info, unsigned(g.width), unsigned(g.height));
    if (image == nullptr) throw std::runtime_error("no shared-memory image");
    info.shmid =
        shmget(IPC_PRIVATE, std::size_t(image->bytes_per_line) * g.height, IPC_CREAT | 0600);
    if (info.shmid < 0) throw std::runtime_error("no shared memory");
    info.shmaddr = image->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
    info.readOnly = False;
    XShmAttach(display, &info);
    XSync(display, False);
    shmctl(info.shmid, IPC_RMID, nullptr);

    std::vector<std::uint8_t> grain(1 << 16);
    std::mt19937 rng(1);
    for (auto& v : grain) v = std::uint8_t(rng());
    auto* pixels = reinterpret_cast<std::uint8_t*>(image->data);
    if (argc == 4) {
      draw(pixels, image->bytes_per_line, g, 0, grain);
      std::ofstream out(argv[3], std::ios::binary);
      for (int y = 0; y < g.height; ++y) {
        out.write(image->data + std::size_t(y) * image->bytes_per_line,
                  std::streamsize(g.width) * 4);
      }
    }
    std::string line;
    for (int frame = 0; std::getline(std::cin, line); ++frame) {
      draw(pixels, image->bytes_per_line, g, frame, grain);
      XShmPutImage(display, window, gc, image, 0, 0, 0, 0, unsigned(g.width), unsigned(g.height),
                   False);
      XSync(display, False);
      std::cout << "painted" << std::endl;
    }
    XShmDetach(display, &info);
    shmdt(info.shmaddr);
    XCloseDisplay(display);
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "screen_painter: " << error.what() << "\n";
    return 1;
  }
}
