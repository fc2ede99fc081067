// Time from an injector call to the event an X client receives, on a virtual desktop:
//
//   tests/support/virtual-desktop run -- build/bin/input_latency
//
// Each iteration injects one event (fail-safe on, as the program runs) and waits for a watcher
// window on its own connection to receive it; p50, p99 and max are reported as counters (µs).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <poll.h>

#include "input/input_injector.h"
#include "input/raw_keyboard.h"
#include "input/virtual_keys.h"
#include "platform/input_injection.h"
#include "platform/raw_keyboard.h"

namespace {

using Clock = std::chrono::steady_clock;

// The injector under test and an X client watching the whole screen.
struct Desktop {
  Desktop() {
    if (std::getenv("ZOVAN_XVFB_PID") == nullptr) {
      throw std::runtime_error("run under tests/support/virtual-desktop run -- input_latency");
    }
    injector = zovan::platform::open_input_injector();
    injector->set_fail_safe(true);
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

  std::unique_ptr<zovan::input::InputInjector> injector;
  std::unique_ptr<zovan::input::RawKeyboard> raw_keyboard;
  Display* watcher = nullptr;
  Window window = 0;
};

Desktop& desktop() {
  static Desktop instance;
  return instance;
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
  std::sort(micros.begin(), micros.end());
  const auto at = [&](double q) {
    return micros[static_cast<std::size_t>(q * (micros.size() - 1))];
  };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = micros.back();
}

void move_seen_by_client(benchmark::State& state) {
  int step = 1;
  measure(state, MotionNotify, [&](Desktop& d) {
    d.injector->move_relative(step, 0);
    step = -step;
  });
}

void raw_key_seen_by_client(benchmark::State& state) {
  measure(state, KeyPress, [](Desktop& d) { d.raw_keyboard->press_vk(zovan::input::VK_RIGHT); });
}

BENCHMARK(move_seen_by_client)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(raw_key_seen_by_client)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
