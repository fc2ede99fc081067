#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace zovan::platform {

// A rectangle of the virtual desktop in pixels; monitors left of or above the primary one have
// negative coordinates.
struct CaptureRegion {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  friend bool operator==(const CaptureRegion&, const CaptureRegion&) = default;
};

// Entry 0 is the whole desktop (counted, never captured); entries 1..n are the monitors in the
// platform's order.
using MonitorList = std::vector<CaptureRegion>;

// Pixels of one grab: 4 bytes each, blue, green, red and one unused byte; rows top to bottom,
// each width * 4 bytes with no gap. Valid until the next grab on the same source.
struct CapturedImage {
  int width = 0;
  int height = 0;
  std::span<const std::uint8_t> pixels;
  // True only when the grabber knows these are the pixels of its previous grab, of the same
  // region, unchanged since: whatever was made of that grab still holds.
  bool unchanged = false;
  // Where these pixels may differ from the grabber's previous grab of the same region, in this
  // image's coordinates (rectangles may overlap); every other pixel is that grab's. Nothing here
  // when the grabber cannot say: then anything may have changed. Empty when `unchanged`.
  std::optional<std::vector<CaptureRegion>> changed;
};

// One grabber: used only by the thread that opened it; closing is destruction.
class ScreenSource {
 public:
  virtual ~ScreenSource() = default;
  virtual MonitorList monitors() = 0;
  // Throws std::runtime_error when the region cannot be captured.
  virtual CapturedImage grab(const CaptureRegion& region) = 0;
};

// Opens a grabber on this platform's desktop. Throws std::runtime_error saying what it tried
// (on X11, the display name) when no desktop is reachable.
std::unique_ptr<ScreenSource> open_screen_source();

// How the screen code opens grabbers, so tests can hand it a fake desktop.
using ScreenSourceFactory = std::function<std::unique_ptr<ScreenSource>()>;

}  // namespace zovan::platform
