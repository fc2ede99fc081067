// Capture of one 1920x1080 output through the Wayland grabber (the wlroots screen copy), on the
// compositor WAYLAND_DISPLAY names. The `wayland_capture_bench_run` target starts a headless sway
// for it (tests/support/wayland-desktop), with a window of the tests' own on each output.
#include <benchmark/benchmark.h>

#include "platform/wayland/wayland_desktop.h"

namespace {

void grab_output(benchmark::State& state) {
  const auto source = zovan::platform::wayland::open_wayland_screen_source();
  const auto monitors = source->monitors();
  if (monitors.size() < 2 || monitors[1].width != 1920 || monitors[1].height != 1080) {
    state.SkipWithError("output 1 is not 1920x1080; run on tests/support/wayland-desktop");
    return;
  }
  for (auto _ : state) {
    const auto image = source->grab(monitors[1]);
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.SetBytesProcessed(state.iterations() * 1920 * 1080 * 4);
}

// A copy waits for the output's next repaint, so this measures the compositor's pace as much as
// the copy itself.
BENCHMARK(grab_output)
    ->Name("wayland_grab_1920x1080/screencopy")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
