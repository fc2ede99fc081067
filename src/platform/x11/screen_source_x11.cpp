#include "platform/x11/screen_source_x11.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include "platform/linux/session_type.h"
#include "platform/x11/damage_watch.h"
#include "platform/x11/shm_image.h"
#include "platform/x11/x11_connection_loss.h"
#include "platform/x11/x11_error_trap.h"
#include "platform/x11/x11_extension_lock.h"
#include "platform/x11/x11_handles.h"
#include "platform/x11/x11_pixels.h"
#include "platform/x11/xwayland.h"

namespace zovan::platform::x11 {
namespace {

// X coordinates and sizes are 16-bit on the wire: no screen, and so no region of one, is larger.
constexpr int max_side = 32767;

std::string describe(const CaptureRegion& r) {
  return std::to_string(r.width) + "x" + std::to_string(r.height) + (r.left < 0 ? "" : "+") +
         std::to_string(r.left) + (r.top < 0 ? "" : "+") + std::to_string(r.top);
}

// The part of `region` on a screen of `width` x `height`, or nothing when they do not meet.
std::optional<CaptureRegion> clip(const CaptureRegion& region, int width, int height) {
  const std::int64_t left = std::max<std::int64_t>(region.left, 0);
  const std::int64_t top = std::max<std::int64_t>(region.top, 0);
  const std::int64_t right =
      std::min<std::int64_t>(std::int64_t{region.left} + region.width, width);
  const std::int64_t bottom =
      std::min<std::int64_t>(std::int64_t{region.top} + region.height, height);
  if (right <= left || bottom <= top) return std::nullopt;
  return CaptureRegion{static_cast<int>(left), static_cast<int>(top),
                       static_cast<int>(right - left), static_cast<int>(bottom - top)};
}

bool has_randr_monitors(Display* display) {
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  return XRRQueryExtension(display, &event_base, &error_base) &&
         XRRQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 5));
}

// Every X call below that may touch an extension runs under lock_x11_extensions(); the caller
// holds it while this is constructed.
class X11ScreenSource final : public ScreenSource {
 public:
  X11ScreenSource(DisplayHandle display, PixelTransfer transfer)
      : display_(std::move(display)),
        root_(DefaultRootWindow(display_.get())),
        visual_(DefaultVisual(display_.get(), DefaultScreen(display_.get()))),
        depth_(DefaultDepth(display_.get(), DefaultScreen(display_.get()))),
        randr_monitors_(has_randr_monitors(display_.get())),
        use_shm_(transfer == PixelTransfer::shared_memory_when_possible &&
                 XShmQueryExtension(display_.get())) {}

  ~X11ScreenSource() override {
    const auto lock = lock_x11_extensions();
    damage_.reset();
    patches_.reset();
    shm_.reset();
    plain_.reset();
    display_.reset();
  }

  MonitorList monitors() override {
    const auto lock = lock_x11_extensions();
    const CaptureRegion whole = screen();
    MonitorList list{whole};
    if (randr_monitors_) {
      int count = 0;
      const MonitorsHandle found(XRRGetMonitors(display_.get(), root_, True, &count));
      for (int i = 0; found && i < count; ++i) {
        const XRRMonitorInfo& m = found.get()[i];
        list.push_back({m.x, m.y, m.width, m.height});
      }
    }
    // Without RandR monitors the screen is still there to be watched, as one monitor.
    if (list.size() == 1) list.push_back(whole);
    return list;
  }

  CapturedImage grab(const CaptureRegion& region) override {
    const auto lock = lock_x11_extensions();
    if (region.width <= 0 || region.height <= 0 || region.width > max_side ||
        region.height > max_side) {
      throw std::runtime_error("cannot capture the region " + describe(region) +
                               ": its sides must be 1 to " + std::to_string(max_side) + " pixels");
    }
    const CaptureRegion whole = screen();
    const auto part = clip(region, whole.width, whole.height);
    if (!part) {
      throw std::runtime_error("cannot capture the region " + describe(region) +
                               ": it lies outside the screen " + describe(whole));
    }
    // Looked at before the pixels are read, so whatever is drawn meanwhile counts next time.
    if (!damage_) damage_.emplace(display_.get());  // grabbers that only count monitors need none
    const auto changes = damage_->changes_since_last_look(*part);
    if (changes && last_ && last_->region == region && last_->part == *part) {
      const bool few = changes->empty() || !mostly(*changes, *part);
      if (last_->reuses >= max_reuses) {
        if (last_->in_shared_memory && few) {
          return compared_afresh();
        }
      } else if (changes->empty()) {
        ++last_->reuses;
        CapturedImage same = last_->image;
        same.unchanged = true;
        same.changed.emplace();
        return same;
      } else if (last_->in_shared_memory && few) {
        return patched(*changes);
      }
    }
    last_.reset();  // until this read succeeds, nothing is known to hold
    bool in_shared_memory = false;
    const CapturedImage image = read_as_bgra(region, *part, in_shared_memory);
    last_ = LastGrab{region, *part, image, 0, in_shared_memory};
    return image;
  }

 private:
  // A grab handed out again, or read again only where something was drawn on its region since.
  struct LastGrab {
    CaptureRegion region;
    CaptureRegion part;
    CapturedImage image;
    int reuses = 0;
    bool in_shared_memory = false;  // its pixels are shm_'s, which only a full read overwrites
  };
  // Damage covers what X clients draw; a fresh read now and then also catches pixels changed
  // behind the server's back (a driver scanning out a client's buffer directly).
  static constexpr int max_reuses = 19;
  // Rows found changed by a fresh read are said as runs; past this many, as one around them.
  static constexpr std::size_t max_runs = 64;
  // Each piece read is a round trip; past this many, one rectangle around them all is read.
  static constexpr std::size_t max_pieces = 8;

  // The last grab with `changes` (inside it, in its coordinates) read again into its pixels.
  CapturedImage patched(std::vector<CaptureRegion> changes) {
    if (changes.size() > max_pieces) {
      changes = {bounds_of(changes)};
    }
    const CaptureRegion part = last_->part;
    try {
      ensure_patches(part);
      for (const CaptureRegion& r : changes) {
        const XImage& piece =
            patches_->read_area(root_, part.left + r.left, part.top + r.top, r.width, r.height);
        if (!is_bgra_layout(piece)) {
          throw std::runtime_error("the X server sent the pixels of " + describe(r) +
                                   " in another layout than the screen's");
        }
        paste_bgra(piece, shm_->image(), r.left, r.top);
      }
    } catch (...) {
      last_.reset();  // the pixels are now partly new: only a full read is known to hold
      patches_.reset();
      throw;
    }
    ++last_->reuses;
    CapturedImage image = last_->image;
    image.changed = std::move(changes);
    return image;
  }

  // Whether the rectangle around `changes` covers most of `part`: one read of the whole costs
  // the server no more, and spares the copy of each piece into place.
  static bool mostly(const std::vector<CaptureRegion>& changes, const CaptureRegion& part) {
    const CaptureRegion bounds = bounds_of(changes);
    return std::int64_t{bounds.width} * bounds.height * 2 >= std::int64_t{part.width} * part.height;
  }

  // The last grab read afresh whole, compared row by row with what it held: only the rows that
  // differ are copied over and said to have changed, so a still screen's fresh read costs a
  // comparison instead of a whole new frame.
  CapturedImage compared_afresh() {
    const CaptureRegion part = last_->part;
    std::vector<CaptureRegion> changes;
    try {
      ensure_patches(part);
      const XImage& fresh =
          patches_->read_area(root_, part.left, part.top, part.width, part.height);
      const XImage& kept = shm_->image();
      if (!is_bgra_layout(fresh) || fresh.bytes_per_line != kept.bytes_per_line) {
        throw std::runtime_error("the X server sent the pixels of " + describe(part) +
                                 " in another layout than before");
      }
      const auto row_bytes = static_cast<std::size_t>(kept.bytes_per_line);
      for (int y = 0; y < part.height; ++y) {
        const char* now = fresh.data + static_cast<std::size_t>(y) * row_bytes;
        char* before = kept.data + static_cast<std::size_t>(y) * row_bytes;
        if (std::memcmp(now, before, row_bytes) == 0) continue;
        std::memcpy(before, now, row_bytes);
        if (!changes.empty() && changes.back().top + changes.back().height == y) {
          ++changes.back().height;
        } else {
          changes.push_back({0, y, part.width, 1});
        }
      }
    } catch (...) {
      last_.reset();
      patches_.reset();
      throw;
    }
    if (changes.size() > max_runs) {
      changes = {bounds_of(changes)};
    }
    last_->reuses = 0;
    // Not said to be unchanged even when nothing differs: this grab was read afresh.
    CapturedImage image = last_->image;
    image.changed = std::move(changes);
    return image;
  }

  void ensure_patches(const CaptureRegion& part) {
    if (!patches_ || patches_->width() != part.width || patches_->height() != part.height) {
      patches_.reset();
      patches_.emplace(display_.get(), visual_, depth_, part.width, part.height);
    }
  }

  static CaptureRegion bounds_of(const std::vector<CaptureRegion>& rectangles) {
    int left = rectangles.front().left, top = rectangles.front().top;
    int right = left + rectangles.front().width, bottom = top + rectangles.front().height;
    for (const CaptureRegion& r : rectangles) {
      left = std::min(left, r.left);
      top = std::min(top, r.top);
      right = std::max(right, r.left + r.width);
      bottom = std::max(bottom, r.top + r.height);
    }
    return {left, top, right - left, bottom - top};
  }

  CapturedImage read_as_bgra(const CaptureRegion& region, const CaptureRegion& part,
                             bool& in_shared_memory) {
    const XImage& image = read(part);
    const auto bytes = static_cast<std::size_t>(region.width) * region.height * 4;
    if (part == region && is_bgra_layout(image) && image.bytes_per_line == region.width * 4) {
      // The server's own rows already have the promised layout: hand them out without a copy.
      in_shared_memory = use_shm_;
      return {
          region.width, region.height, {reinterpret_cast<const std::uint8_t*>(image.data), bytes}};
    }
    // Whatever lies outside the screen reads as black.
    converted_.assign(bytes, 0);
    copy_as_bgra(image, converted_, region.width, part.left - region.left, part.top - region.top);
    return {region.width, region.height, converted_};
  }

  // The root window as it is now; a resize since the last call shows at once.
  CaptureRegion screen() {
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(display_.get(), root_, &root, &x, &y, &width, &height, &border, &depth)) {
      throw std::runtime_error("the X server did not report the size of its screen");
    }
    return {0, 0, static_cast<int>(width), static_cast<int>(height)};
  }

  const XImage& read(const CaptureRegion& part) {
    if (use_shm_) {
      try {
        if (!shm_ || shm_->width() != part.width || shm_->height() != part.height) {
          shm_.reset();
          shm_.emplace(display_.get(), visual_, depth_, part.width, part.height);
        }
      } catch (const std::runtime_error&) {
        // Typically a display on another machine: it speaks XShm but cannot see our memory.
        shm_.reset();
        use_shm_ = false;
      }
    }
    if (use_shm_) {
      shm_->read(root_, part.left, part.top);
      return shm_->image();
    }
    return read_through_requests(part);
  }

  const XImage& read_through_requests(const CaptureRegion& part) {
    plain_.reset();
    XImage* image = nullptr;
    const auto error = run_trapping_errors(display_.get(), [&] {
      image =
          XGetImage(display_.get(), root_, part.left, part.top, static_cast<unsigned>(part.width),
                    static_cast<unsigned>(part.height), AllPlanes, ZPixmap);
    });
    plain_.reset(image);
    if (error || !plain_) {
      throw std::runtime_error("the X server refused to send the pixels of " + describe(part) +
                               (error ? ": " + error->description : std::string()));
    }
    return *plain_;
  }

  DisplayHandle display_;  // first, so every image below goes before the connection
  Window root_;
  Visual* visual_;
  int depth_;
  bool randr_monitors_;
  bool use_shm_;
  std::optional<ShmImage> shm_;      // kept while captures keep their size
  std::optional<ShmImage> patches_;  // where the changed pieces of a grab arrive
  ImageHandle plain_;                // the last XGetImage answer
  std::vector<std::uint8_t> converted_;
  std::optional<DamageWatch> damage_;
  std::optional<LastGrab> last_;
};

std::string display_name_for_humans() {
  const char* name = XDisplayName(nullptr);
  return name != nullptr ? name : "";
}

}  // namespace

std::unique_ptr<ScreenSource> open_x11_screen_source(PixelTransfer transfer) {
  // Handler threads open grabbers while the streamer captures on its own connection.
  static const bool threads_ready = XInitThreads() != 0;
  (void)threads_ready;
  const std::string name = display_name_for_humans();
  if (name.empty()) {
    throw std::runtime_error(
        "cannot open X display \"\": DISPLAY is not set; ZOVAN needs an X11 desktop session");
  }
  DisplayHandle display(XOpenDisplay(name.c_str()));
  if (!display) {
    throw std::runtime_error("cannot open X display \"" + name +
                             "\": no X server answered there; check that the desktop session is "
                             "running and DISPLAY names it");
  }
  survive_connection_loss(display.get());
  const auto lock = lock_x11_extensions();
  try {
    if (linux_desktop::is_wayland_session() && is_xwayland(display.get())) {
      throw std::runtime_error(
          "this is a Wayland session, which ZOVAN does not support: through the X11 "
          "compatibility server it would see only X11 windows. Log in to an X11 session to use it");
    }
    return std::make_unique<X11ScreenSource>(std::move(display), transfer);
  } catch (...) {
    display.reset();  // closing touches the extensions' records too
    throw;
  }
}

}  // namespace zovan::platform::x11
