#include "synthetic_frames.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace zovan::test {
namespace {

struct Canvas {
  int width;
  int height;
  std::vector<std::uint8_t>& bgra;

  void put(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    if (x < 0 || y < 0 || x >= width || y >= height) {
      return;
    }
    std::uint8_t* p = &bgra[(std::size_t(y) * width + x) * 4];
    p[0] = b;
    p[1] = g;
    p[2] = r;
  }
  void fill(int x0, int y0, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    for (int y = y0; y < y0 + h; ++y) {
      for (int x = x0; x < x0 + w; ++x) {
        put(x, y, r, g, b);
      }
    }
  }
};

void draw_desktop(Canvas& c, std::mt19937& rng) {
  c.fill(0, 0, c.width, c.height, 32, 96, 160);
  // A left-to-right gradient band across the bottom third.
  for (int y = c.height * 2 / 3; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const int v = x * 255 / std::max(1, c.width - 1);
      c.put(x, y, std::uint8_t(v), std::uint8_t(255 - v), std::uint8_t((v + y) & 0xFF));
    }
  }
  // Windows: a white body, a dark title bar, a 1-pixel border and lines of "text".
  std::uniform_int_distribution<int> pick(0, 1 << 20);
  const int windows = 2 + c.width * c.height / 200000;
  for (int i = 0; i < windows; ++i) {
    const int w = std::max(2, c.width / 3 + pick(rng) % std::max(1, c.width / 4));
    const int h = std::max(2, c.height / 3 + pick(rng) % std::max(1, c.height / 4));
    const int x0 = pick(rng) % std::max(1, c.width - w / 2);
    const int y0 = pick(rng) % std::max(1, c.height - h / 2);
    c.fill(x0, y0, w, h, 250, 250, 250);
    c.fill(x0, y0, w, std::min(h, 6), 40, 40, 48);
    for (int x = x0; x < x0 + w; ++x) {
      c.put(x, y0, 0, 0, 0);
      c.put(x, y0 + h - 1, 0, 0, 0);
    }
    for (int y = y0; y < y0 + h; ++y) {
      c.put(x0, y, 0, 0, 0);
      c.put(x0 + w - 1, y, 0, 0, 0);
    }
    for (int y = y0 + 9; y + 2 < y0 + h; y += 4) {
      for (int x = x0 + 3; x + 3 < x0 + w; ++x) {
        if (pick(rng) % 3 != 0) {
          c.put(x, y, 20, 20, 20);
        }
      }
    }
  }
  // A 1-pixel black/white checker: the strongest overshoot the kernel's lobes can produce.
  const int side = std::max(1, std::min(c.width, c.height) / 6);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const std::uint8_t v = (x + y) % 2 ? 255 : 0;
      c.put(c.width - side + x, y, v, v, v);
    }
  }
}

void draw_photo(Canvas& c, std::mt19937& rng) {
  std::uniform_int_distribution<int> grain(-12, 12);
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const double u = double(x) / c.width;
      const double v = double(y) / c.height;
      const auto channel = [&](double phase) {
        const double s = 128 + 90 * std::sin(6.3 * u + phase) * std::cos(4.1 * v - phase) +
                         25 * std::sin(40 * u * v + phase);
        return std::uint8_t(std::clamp(int(s) + grain(rng), 0, 255));
      };
      c.put(x, y, channel(0.0), channel(1.7), channel(3.1));
    }
  }
}

}  // namespace

std::vector<std::uint8_t> synthetic_frame(FrameKind kind, int width, int height,
                                          std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> bgra(std::size_t(width) * height * 4);
  std::uniform_int_distribution<int> byte(0, 255);
  for (auto& b : bgra) {
    b = std::uint8_t(byte(rng));
  }
  Canvas canvas{width, height, bgra};
  if (kind == FrameKind::desktop) {
    draw_desktop(canvas, rng);
  } else if (kind == FrameKind::photo) {
    draw_photo(canvas, rng);
  }
  return bgra;
}

}  // namespace zovan::test
