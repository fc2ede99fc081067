// Capture through GDI: BitBlt from the screen into a DIB section that is kept while the frame
// size stays the same. (Desktop duplication through DXGI is the faster path on real Windows.)
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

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
    ensure_frame(region.width, region.height);
    // CAPTUREBLT brings in layered windows (menus, tooltips, translucent windows), which a
    // plain copy leaves out.
    if (!::BitBlt(memory_.get(), 0, 0, region.width, region.height, screen_.get(), region.left,
                  region.top, SRCCOPY | CAPTUREBLT)) {
      throw std::runtime_error(last_error_message("BitBlt of " + describe(region)));
    }
    ::GdiFlush();  // the copy may still be queued; the pixels are read directly below
    const std::size_t bytes = static_cast<std::size_t>(region.width) * region.height * 4;
    return {region.width, region.height, {pixels_, bytes}};
  }

 private:
  // A 32-bit top-down DIB section of the given size, reused across frames of that size.
  void ensure_frame(int width, int height) {
    if (frame_ && width == frame_width_ && height == frame_height_) return;
    selection_ = win32::Selection();
    frame_.reset();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // negative: rows from top to bottom
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    frame_ =
        win32::Bitmap(::CreateDIBSection(screen_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!frame_ || bits == nullptr) {
      frame_.reset();
      throw std::runtime_error(last_error_message("CreateDIBSection of " + std::to_string(width) +
                                                  "x" + std::to_string(height)));
    }
    selection_ = win32::Selection(memory_.get(), frame_.get());
    pixels_ = static_cast<const std::uint8_t*>(bits);
    frame_width_ = width;
    frame_height_ = height;
  }

  win32::WindowDc screen_;
  win32::MemoryDc memory_;
  // Destroyed bottom up: the selection is undone before the bitmap and the DCs go.
  win32::Bitmap frame_;
  win32::Selection selection_;
  const std::uint8_t* pixels_ = nullptr;
  int frame_width_ = 0;
  int frame_height_ = 0;
};

}  // namespace

std::unique_ptr<ScreenSource> open_screen_source() { return std::make_unique<GdiScreenSource>(); }

}  // namespace zovan::platform
