#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/wayland/shm_buffer.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_desktop.h"

#include "wlr-screencopy-unstable-v1-client-protocol.h"

namespace zovan::platform::wayland {
namespace {

// A compositor copies at its next repaint, one refresh away; this is many refreshes.
constexpr std::chrono::seconds copy_time{2};
// How long a copy waits for something to be drawn before the screen counts as unchanged: two
// refreshes of a 60 Hz output and its drawing. Drawing that comes later is not lost: the
// compositor keeps what changed until a copy takes it.
constexpr std::chrono::milliseconds still_time{40};
// A fresh copy now and then, whatever the compositor says changed: a copy that was given up
// just as it was being made took what changed with it.
constexpr int max_reuses = 19;

std::string describe(const CaptureRegion& r) {
  return std::to_string(r.width) + "x" + std::to_string(r.height) + (r.left < 0 ? "" : "+") +
         std::to_string(r.left) + (r.top < 0 ? "" : "+") + std::to_string(r.top);
}

bool contains(const CaptureRegion& outer, const CaptureRegion& inner) {
  return inner.left >= outer.left && inner.top >= outer.top &&
         std::int64_t{inner.left} + inner.width <= std::int64_t{outer.left} + outer.width &&
         std::int64_t{inner.top} + inner.height <= std::int64_t{outer.top} + outer.height;
}

// Little-endian words: ARGB/XRGB lie in memory as blue, green, red, then the unused byte, which
// is the promised layout; ABGR/XBGR have red and blue the other way round.
enum class Layout { bgrx, rgbx };
std::optional<Layout> layout_of(std::uint32_t format) {
  switch (format) {
    case WL_SHM_FORMAT_XRGB8888:
    case WL_SHM_FORMAT_ARGB8888:
      return Layout::bgrx;
    case WL_SHM_FORMAT_XBGR8888:
    case WL_SHM_FORMAT_ABGR8888:
      return Layout::rgbx;
    default:
      return std::nullopt;
  }
}

// What the compositor says of one frame while it is being copied.
struct FrameState {
  bool buffer_known = false;
  bool buffer_done = false;
  std::uint32_t format = 0;
  int width = 0;
  int height = 0;
  int stride = 0;
  std::uint32_t flags = 0;
  bool ready = false;
  bool failed = false;
};

FrameState& state_of(void* data) { return *static_cast<FrameState*>(data); }

void on_buffer(void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width,
               std::uint32_t height, std::uint32_t stride) {
  FrameState& state = state_of(data);
  // Where a compositor offers several shm layouts, the first one we can read wins.
  if (state.buffer_known && layout_of(state.format)) return;
  state.buffer_known = true;
  state.format = format;
  state.width = static_cast<int>(std::min<std::uint32_t>(width, 1u << 15));
  state.height = static_cast<int>(std::min<std::uint32_t>(height, 1u << 15));
  state.stride = static_cast<int>(std::min<std::uint32_t>(stride, 1u << 18));
}
void on_flags(void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
  state_of(data).flags = flags;
}
void on_ready(void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {
  state_of(data).ready = true;
}
void on_failed(void* data, zwlr_screencopy_frame_v1*) { state_of(data).failed = true; }
void on_damage(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t,
               std::uint32_t) {}
void on_dmabuf(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {}
void on_buffer_done(void* data, zwlr_screencopy_frame_v1*) { state_of(data).buffer_done = true; }
constexpr zwlr_screencopy_frame_v1_listener frame_listener{
    on_buffer, on_flags, on_ready, on_failed, on_damage, on_dmabuf, on_buffer_done};

using FrameHandle =
    std::unique_ptr<zwlr_screencopy_frame_v1, decltype([](zwlr_screencopy_frame_v1* frame) {
                      zwlr_screencopy_frame_v1_destroy(frame);
                    })>;

// Captures through the wlroots screen copy protocol into memory shared with the compositor.
std::unique_ptr<WaylandConnection> connect_for_capture() {
  auto connection =
      std::make_unique<WaylandConnection>(Wanted{.outputs = true, .shm = true, .screencopy = true});
  if (connection->screencopy() == nullptr) {
    throw std::runtime_error("the Wayland compositor '" + connection->socket_name() +
                             "' offers no screen copy (zwlr_screencopy_manager_v1), which "
                             "ZOVAN needs to see the screen on this desktop");
  }
  if (connection->shm() == nullptr) {
    throw std::runtime_error("the Wayland compositor '" + connection->socket_name() +
                             "' offers no shared memory buffers (wl_shm)");
  }
  return connection;
}

class WlrScreenSource final : public ScreenSource {
 public:
  WlrScreenSource() : connection_(connect_for_capture()) {}

  MonitorList monitors() override {
    WaylandConnection& connection = connected();
    connection.sync();  // outputs plugged in or out since the last look
    return monitor_list(connection);
  }

  CapturedImage grab(const CaptureRegion& region) override {
    if (region.width <= 0 || region.height <= 0) {
      throw std::runtime_error("cannot capture the region " + describe(region) +
                               ": its sides must be at least 1 pixel");
    }
    WaylandConnection& connection = connected();
    connection.check();
    const MonitorList list = monitor_list(connection);
    const auto& outputs = connection.outputs();
    // The list holds only outputs with an area, in the order of `outputs`.
    std::size_t index = 1;
    for (const auto& output : outputs) {
      const CaptureRegion& area = output->xdg_output != nullptr ? output->area : output->mode_area;
      if (area.width <= 0 || area.height <= 0) continue;
      if (contains(list[index], region)) return copy(*output, list[index], region);
      ++index;
    }
    throw std::runtime_error("cannot capture the region " + describe(region) +
                             ": no monitor of the Wayland desktop holds it (was one unplugged?)");
  }

 private:
  // A connection that broke (the compositor ended) is replaced at the next use, so capture
  // resumes once a compositor answers on the session's socket again.
  WaylandConnection& connected() {
    if (connection_ && connection_->broken()) {
      last_.reset();
      for (auto& buffer : buffers_) buffer.reset();
      connection_.reset();
    }
    if (!connection_) connection_ = connect_for_capture();
    return *connection_;
  }

  CapturedImage copy(const Output& output, const CaptureRegion& area, const CaptureRegion& region) {
    FrameState state;
    zwlr_screencopy_frame_v1* raw = nullptr;
    if (region == area) {
      raw = zwlr_screencopy_manager_v1_capture_output(connection_->screencopy(), 0, output.output);
    } else {
      raw = zwlr_screencopy_manager_v1_capture_output_region(
          connection_->screencopy(), 0, output.output, region.left - area.left,
          region.top - area.top, region.width, region.height);
    }
    const FrameHandle frame(raw);
    zwlr_screencopy_frame_v1_add_listener(frame.get(), &frame_listener, &state);
    // Before version 3 the single buffer event is all there is to know; from 3 on, a done
    // event closes the list.
    const bool has_done = connection_->screencopy_version() >= 3;
    connection_->wait_until(
        [&] { return state.failed || (has_done ? state.buffer_done : state.buffer_known); },
        copy_time, "the buffer layout of a screen copy");
    if (state.failed) throw copy_failed(region);
    const auto layout = layout_of(state.format);
    if (!state.buffer_known || !layout) {
      throw std::runtime_error(
          "the Wayland compositor offers screen copies only in a pixel "
          "format ZOVAN does not read (wl_shm format " +
          std::to_string(state.format) + ")");
    }
    if (state.width <= 0 || state.height <= 0 || state.stride < state.width * 4) {
      throw std::runtime_error("the Wayland compositor described an unusable screen copy buffer");
    }
    const bool same_as_last = last_ && last_->output == output.global_name &&
                              last_->region == region && last_->reuses < max_reuses &&
                              connection_->screencopy_version() >= 2;
    // The last grab's pixels stay where they are while a copy that may find nothing new goes
    // to the other buffer: if it comes too late, the compositor writes only there.
    const int target = same_as_last ? 1 - current_ : current_;
    std::optional<ShmBuffer>& buffer = buffers_[target];
    if (!buffer || !buffer->fits(state.width, state.height, state.stride, state.format)) {
      buffer.reset();
      buffer.emplace(connection_->shm(), state.width, state.height, state.stride, state.format);
    }
    if (same_as_last) {
      zwlr_screencopy_frame_v1_copy_with_damage(frame.get(), buffer->buffer());
      if (!connection_->wait_at_most([&] { return state.ready || state.failed; }, still_time)) {
        ++last_->reuses;
        CapturedImage same = last_->image;
        same.unchanged = true;
        return same;  // the frame goes with its handle, and the copy with it
      }
    } else {
      last_.reset();  // until this copy succeeds, nothing is known to hold
      zwlr_screencopy_frame_v1_copy(frame.get(), buffer->buffer());
      connection_->wait_until([&] { return state.ready || state.failed; }, copy_time,
                              "a screen copy");
    }
    if (state.failed) throw copy_failed(region);
    current_ = target;
    const CapturedImage image = to_bgra(state, *layout);
    last_ = LastGrab{output.global_name, region, image, 0};
    return image;
  }

  CapturedImage to_bgra(const FrameState& state, Layout layout) {
    const auto row_bytes = static_cast<std::size_t>(state.width) * 4;
    const std::span<const std::uint8_t> bytes = buffers_[current_]->bytes();
    const bool flipped = (state.flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
    if (layout == Layout::bgrx && !flipped && static_cast<std::size_t>(state.stride) == row_bytes) {
      // Already the promised layout: handed out where the compositor wrote it.
      return {state.width, state.height, bytes.first(row_bytes * state.height)};
    }
    converted_.resize(row_bytes * state.height);
    for (int y = 0; y < state.height; ++y) {
      const int from = flipped ? state.height - 1 - y : y;
      const std::uint8_t* in = bytes.data() + static_cast<std::size_t>(from) * state.stride;
      std::uint8_t* out = converted_.data() + static_cast<std::size_t>(y) * row_bytes;
      if (layout == Layout::bgrx) {
        std::memcpy(out, in, row_bytes);
        continue;
      }
      for (std::size_t x = 0; x < row_bytes; x += 4) {
        out[x] = in[x + 2];
        out[x + 1] = in[x + 1];
        out[x + 2] = in[x];
        out[x + 3] = in[x + 3];
      }
    }
    return {state.width, state.height, converted_};
  }

  static std::runtime_error copy_failed(const CaptureRegion& region) {
    return std::runtime_error("the Wayland compositor could not copy the screen region " +
                              describe(region) + " (was its monitor unplugged?)");
  }

  // A grab whose pixels a later one may hand out again, as the compositor found nothing drawn.
  struct LastGrab {
    std::uint32_t output = 0;
    CaptureRegion region;
    CapturedImage image;
    int reuses = 0;
  };

  std::unique_ptr<WaylandConnection> connection_;
  // Of connection_, so they go first; each kept while copies keep their size. current_ holds
  // the last grab's pixels.
  std::optional<ShmBuffer> buffers_[2];
  int current_ = 0;
  std::vector<std::uint8_t> converted_;
  std::optional<LastGrab> last_;
};

}  // namespace

std::unique_ptr<ScreenSource> open_wayland_screen_source() {
  return std::make_unique<WlrScreenSource>();
}

}  // namespace zovan::platform::wayland
