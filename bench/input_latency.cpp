// Time from an injector call to the event an X client receives, on a virtual desktop:
//
//   tests/support/virtual-desktop run -- build/bin/input_latency
//
// Each iteration injects one event (fail-safe on, as the program runs) and waits for a watcher
// window on its own connection to receive it; p50, p99 and max are reported as counters (µs).
// One case captures a monitor every 50 ms on another thread meanwhile, as the streamer does, to
// show what the X server's copying costs injected input. The last needs no X server: a message
// handed on through pipes as often as a pointer move changes hands through the program (client,
// I/O thread, handler thread, X server and back, X server, watcher), the floor this machine's
// wake-ups put under the whole program's figure (bench/e2e_input_latency.js).
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <stop_token>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/input_injection.h"
#include "platform/raw_keyboard.h"
#include "platform/screen_source.h"

namespace {

using Clock = std::chrono::steady_clock;

// The injector under test and an X client watching the whole screen.
struct Desktop {
  Desktop() {
    if (std::getenv("ZOVAN_XVFB_PID") == nullptr) {
      throw std::runtime_error("run under tests/support/virtual-desktop run -- input_latency");
    }
    injector = zovan::platform::open_input_injector();
    injector->set_fail_safe(zovan::platform::FailSafe::on);
    raw_keyboard = zovan::platform::open_raw_keyboard();
    watcher = XOpenDisplay(nullptr);
    const int screen = DefaultScreen(watcher);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.event_mask = PointerMotionMask | KeyPressMask | StructureNotifyMask;
    window =
        XCreateWindow(watcher, RootWindow(watcher, screen), 0, 0, DisplayWidth(watcher, screen),
                      DisplayHeight(watcher, screen), 0, CopyFromParent, InputOnly, CopyFromParent,
                      CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(watcher, window);
    wait_for(MapNotify);
    XGrabKeyboard(watcher, window, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XWarpPointer(watcher, None, window, 0, 0, 0, 0, 960, 540);
    XSync(watcher, False);
    while (XPending(watcher) > 0) {
      XEvent ignored;
      XNextEvent(watcher, &ignored);
    }
  }

  void wait_for(int type) {
    for (;;) {
      XEvent event;
      if (XPending(watcher) == 0) {
        pollfd readable{ConnectionNumber(watcher), POLLIN, 0};
        poll(&readable, 1, 1000);
        continue;
      }
      XNextEvent(watcher, &event);
      if (event.type == type) return;
    }
  }

  std::unique_ptr<zovan::platform::InputInjector> injector;
  std::unique_ptr<zovan::platform::RawKeyboard> raw_keyboard;
  Display* watcher = nullptr;
  Window window = 0;
};

Desktop& desktop() {
  static Desktop instance;
  return instance;
}

void report_percentiles(benchmark::State& state, std::vector<double>& micros) {
  std::sort(micros.begin(), micros.end());
  const auto at = [&](double q) {
    return micros[static_cast<std::size_t>(q * (micros.size() - 1))];
  };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = micros.back();
}

template <typename Inject>
void measure(benchmark::State& state, int event_type, Inject inject) {
  auto& d = desktop();
  std::vector<double> micros;
  micros.reserve(static_cast<std::size_t>(state.max_iterations));
  for (auto _ : state) {
    const auto start = Clock::now();
    inject(d);
    d.wait_for(event_type);
    const std::chrono::duration<double> seen = Clock::now() - start;
    state.SetIterationTime(seen.count());
    micros.push_back(seen.count() * 1e6);
  }
  report_percentiles(state, micros);
}

void move_seen_by_client(benchmark::State& state) {
  int step = 1;
  measure(state, MotionNotify, [&](Desktop& d) {
    d.injector->move_relative(step, 0);
    step = -step;
  });
}

void raw_key_seen_by_client(benchmark::State& state) {
  measure(state, KeyPress,
          [](Desktop& d) { d.raw_keyboard->press(zovan::platform::RawKey::right); });
}

// Grabs monitor 1 every 50 ms until destroyed.
class Capturing {
 public:
  Capturing()
      : thread_([](std::stop_token stop) {
          try {
            const auto source = zovan::platform::open_screen_source();
            const auto monitor = source->monitors().at(1);
            while (!stop.stop_requested()) {
              benchmark::DoNotOptimize(source->grab(monitor).pixels.data());
              std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
          } catch (const std::exception& failure) {
            std::fprintf(stderr, "input_latency: capture stopped: %s\n", failure.what());
          }
        }) {}

 private:
  std::jthread thread_;
};

void move_seen_while_capturing(benchmark::State& state) {
  desktop();  // the injector's connection first, as in the program
  const Capturing capturing;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  move_seen_by_client(state);
}

// Processes that each pass every byte they read from one pipe on to the next; the first pipe
// is written and the last read by the caller.
class PipeChain {
 public:
  explicit PipeChain(int hand_overs) : ends_(static_cast<std::size_t>(hand_overs)) {
    for (auto& end : ends_) {
      if (pipe(end.data()) != 0) throw std::runtime_error("input_latency: no pipe");
    }
    for (std::size_t i = 0; i + 1 < ends_.size(); ++i) {
      const pid_t child = fork();
      if (child < 0) throw std::runtime_error("input_latency: cannot fork");
      if (child == 0) relay(ends_[i][0], ends_[i + 1][1]);
      children_.push_back(child);
    }
  }

  ~PipeChain() {
    for (const auto& end : ends_) {
      close(end[0]);
      close(end[1]);
    }
    for (const pid_t child : children_) waitpid(child, nullptr, 0);
  }

  void send_and_wait() {
    char byte = 'm';
    if (write(ends_.front()[1], &byte, 1) != 1 || read(ends_.back()[0], &byte, 1) != 1) {
      throw std::runtime_error("input_latency: the pipe chain broke");
    }
  }

 private:
  [[noreturn]] void relay(int from, int to) {
    // Only its own two ends stay open, so closing the chain ends every relay.
    for (const auto& end : ends_) {
      if (end[0] != from) close(end[0]);
      if (end[1] != to) close(end[1]);
    }
    char byte = 0;
    while (read(from, &byte, 1) == 1 && write(to, &byte, 1) == 1) {
    }
    _exit(0);
  }

  std::vector<std::array<int, 2>> ends_;
  std::vector<pid_t> children_;
};

void six_pipe_hand_overs(benchmark::State& state) {
  PipeChain chain(6);
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = Clock::now();
    chain.send_and_wait();
    const std::chrono::duration<double> seen = Clock::now() - start;
    state.SetIterationTime(seen.count());
    micros.push_back(seen.count() * 1e6);
  }
  report_percentiles(state, micros);
}

BENCHMARK(move_seen_by_client)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(raw_key_seen_by_client)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(move_seen_while_capturing)
    ->UseManualTime()
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(six_pipe_hand_overs)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
