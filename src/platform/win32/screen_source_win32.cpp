// Capture through GDI: BitBlt from the screen into one of two DIB sections kept while the frame
// size stays the same; a grab is compared row by row with the one before it of the same region,
// and says which rows differ (or that none do). (Desktop duplication through DXGI is the faster
// path on real Windows, and reports what changed.)
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/screen_source.h"
#include "platform/win32/win32_error.h"
#include "platform/win32_handles.h"

namespace zovan::platform {
namespace {

using win32::last_error_message;

std::string describe(const CaptureRegion& region) {
  return std::to_string(region.width) + "x" + std::to_string(region.height) + " at (" +
         std::to_string(region.left) + ", " + std::to_string(region.top) + ")";
}

// Where `now` differs from `before`, both `width` x `height` with rows of 4-byte pixels: one
// rectangle per run of differing rows, from the leftmost to the rightmost pixel that differs in
// it. A row is compared whole first, so a still screen costs one memcmp of each row.
std::vector<CaptureRegion> differing_runs(const std::uint8_t* before, const std::uint8_t* now,
                                          int width, int height) {
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  const auto same_pixel = [](const std::uint8_t* a, const std::uint8_t* b, int x) {
    return std::memcmp(a + static_cast<std::size_t>(x) * 4, b + static_cast<std::size_t>(x) * 4,
                       4) == 0;
  };
  std::vector<CaptureRegion> runs;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* was = before + static_cast<std::size_t>(y) * row_bytes;
    const std::uint8_t* is = now + static_cast<std::size_t>(y) * row_bytes;
    if (std::memcmp(was, is, row_bytes) == 0) continue;
    int left = 0;
    while (same_pixel(was, is, left)) ++left;
    int right = width;
    while (same_pixel(was, is, right - 1)) --right;
    if (!runs.empty() && runs.back().top + runs.back().height == y) {
      CaptureRegion& run = runs.back();
      const int run_right = std::max(run.left + run.width, right);
      run.left = std::min(run.left, left);
      run.width = run_right - run.left;
      ++run.height;
    } else {
      runs.push_back({left, y, right - left, 1});
    }
  }
  return runs;
}

// Joins the two runs with the fewest rows between them, over and over, until at most `most`
// are left: the encoder maps each rectangle onto its rows and columns on its own, which costs
// more, past a few, than the unchanged rows a join brings in.
void join_nearest(std::vector<CaptureRegion>& runs, std::size_t most) {
  while (runs.size() > most) {
    std::size_t nearest = 0;
    int fewest = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
      const int gap = runs[i + 1].top - (runs[i].top + runs[i].height);
      if (gap < fewest) {
        fewest = gap;
        nearest = i;
      }
    }
    CaptureRegion& upper = runs[nearest];
    const CaptureRegion& lower = runs[nearest + 1];
    const int right = std::max(upper.left + upper.width, lower.left + lower.width);
    upper.left = std::min(upper.left, lower.left);
    upper.width = right - upper.left;
    upper.height = lower.top + lower.height - upper.top;
    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(nearest) + 1);
  }
}

BOOL CALLBACK add_monitor(HMONITOR, HDC, LPRECT rect, LPARAM list) {
  reinterpret_cast<MonitorList*>(list)->push_back(
      {rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top});
  return TRUE;
}

class GdiScreenSource final : public ScreenSource {
 public:
  GdiScreenSource() : screen_(nullptr) {
    if (!screen_) throw std::runtime_error(last_error_message("GetDC of the screen"));
    memory_ = win32::MemoryDc(::CreateCompatibleDC(screen_.get()));
    if (!memory_) throw std::runtime_error(last_error_message("CreateCompatibleDC"));
  }

  MonitorList monitors() override {
    // Entry 0 is the virtual screen, the bounding box of every monitor; its origin is the top
    // left of the leftmost and topmost monitor, so it is negative when one lies left or above.
    MonitorList list{{::GetSystemMetrics(SM_XVIRTUALSCREEN), ::GetSystemMetrics(SM_YVIRTUALSCREEN),
                      ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                      ::GetSystemMetrics(SM_CYVIRTUALSCREEN)}};
    if (!::EnumDisplayMonitors(nullptr, nullptr, &add_monitor, reinterpret_cast<LPARAM>(&list))) {
      throw std::runtime_error(last_error_message("EnumDisplayMonitors"));
    }
    return list;
  }

  CapturedImage grab(const CaptureRegion& region) override {
    if (region.width <= 0 || region.height <= 0) {
      throw std::runtime_error("cannot capture an empty region " + describe(region));
    }
    // Into the buffer that does not hold the last grab, so the two can be compared.
    Frame& fresh = frames_[1 - last_];
    ensure_frame(fresh, region.width, region.height);
    // The old selection is undone first: undoing it after the new one would put the DC's
    // original bitmap back over the buffer.
    selection_ = win32::Selection();
    selection_ = win32::Selection(memory_.get(), fresh.bitmap.get());
    // CAPTUREBLT brings in layered windows (menus, tooltips, translucent windows), which a
    // plain copy leaves out.
    if (!::BitBlt(memory_.get(), 0, 0, region.width, region.height, screen_.get(), region.left,
                  region.top, SRCCOPY | CAPTUREBLT)) {
      throw std::runtime_error(last_error_message("BitBlt of " + describe(region)));
    }
    ::GdiFlush();  // the copy may still be queued; the pixels are read directly below
    const std::size_t bytes = static_cast<std::size_t>(region.width) * region.height * 4;
    CapturedImage image{region.width, region.height, {fresh.pixels, bytes}};
    // GDI says nothing of what changed on the screen; comparing costs a fraction of what
    // encoding the same pixels again would.
    const Frame& last = frames_[last_];
    if (last_region_ == region && last.pixels != nullptr && last.width == fresh.width &&
        last.height == fresh.height) {
      std::vector<CaptureRegion> runs =
          differing_runs(last.pixels, fresh.pixels, region.width, region.height);
      if (runs.empty()) {
        // Handed out again: the next grab is compared with the pixels the caller already has.
        return {region.width, region.height, {last.pixels, bytes}, true,
                std::vector<CaptureRegion>()};
      }
      join_nearest(runs, max_rectangles);
      image.changed = std::move(runs);
    }
    last_ = 1 - last_;
    last_region_ = region;
    return image;
  }

 private:
  // A 32-bit top-down DIB section, reused across frames of its size.
  struct Frame {
    win32::Bitmap bitmap;
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
  };

  void ensure_frame(Frame& frame, int width, int height) {
    if (frame.bitmap && width == frame.width && height == frame.height) return;
    selection_ = win32::Selection();
    frame = Frame();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // negative: rows from top to bottom
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    win32::Bitmap bitmap(
        ::CreateDIBSection(screen_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || bits == nullptr) {
      throw std::runtime_error(last_error_message("CreateDIBSection of " + std::to_string(width) +
                                                  "x" + std::to_string(height)));
    }
    frame = Frame{std::move(bitmap), static_cast<const std::uint8_t*>(bits), width, height};
  }

  win32::WindowDc screen_;
  win32::MemoryDc memory_;
  // Destroyed bottom up: the selection is undone before the bitmaps and the DCs go.
  std::array<Frame, 2> frames_;
  win32::Selection selection_;
  // Past this many runs of changed rows, the nearest are joined.
  static constexpr std::size_t max_rectangles = 8;
  // Which of frames_ holds the last grab handed out as new, and of which region.
  int last_ = 0;
  std::optional<CaptureRegion> last_region_;
};

}  // namespace

std::unique_ptr<ScreenSource> open_screen_source() { return std::make_unique<GdiScreenSource>(); }

}  // namespace zovan::platform
