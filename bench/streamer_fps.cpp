// Runs the streamer for a while on a fake 1920x1080 desktop with real sleeps and counts the
// frames it emits: the frame rate the phone would see, without capture.
//
//   streamer_fps [SECONDS]   (default 10)

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "screen/stream_screen.h"

#include "synthetic_frames.h"

namespace {

class StillDesktop : public zovan::platform::ScreenSource {
 public:
  StillDesktop()
      : pixels_(zovan::test::synthetic_frame(zovan::test::FrameKind::desktop, 1920, 1080)) {}
  zovan::platform::MonitorList monitors() override {
    return {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}};
  }
  zovan::platform::CapturedImage grab(const zovan::platform::CaptureRegion& r) override {
    return {r.width, r.height, pixels_};
  }

 private:
  std::vector<std::uint8_t> pixels_;
};

class CountingSink : public zovan::EventSink {
 public:
  void emit(std::string_view, const boost::json::object&, zovan::Delivery) override { ++frames; }
  std::atomic<int> frames{0};
};

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  zovan::ControlState state;
  CountingSink sink;
  std::thread streamer([&] {
    zovan::screen::stream_screen(
        state, [] { return std::make_unique<StillDesktop>(); }, sink);
  });
  std::this_thread::sleep_for(std::chrono::seconds(1));  // past start-up
  const int before = sink.frames.load();
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const int frames = sink.frames.load() - before;
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.server_running = false;
  streamer.join();
  std::printf("%d frames in %.2f s: %.2f frames per second (ceiling 20)\n", frames, elapsed,
              frames / elapsed);
  return 0;
}
