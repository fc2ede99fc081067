// Capture of one 1920x1080 monitor through the grabber, on whatever X display DISPLAY names
// (the `capture_bench_run` target starts the virtual desktop for it).
#include <benchmark/benchmark.h>

#include "platform/x11/screen_source_x11.h"

namespace {

using zovan::platform::x11::PixelTransfer;

void grab_monitor(benchmark::State& state, PixelTransfer transfer) {
  const auto source = zovan::platform::x11::open_x11_screen_source(transfer);
  const auto monitors = source->monitors();
  if (monitors.size() < 2 || monitors[1].width != 1920 || monitors[1].height != 1080) {
    state.SkipWithError("monitor 1 is not 1920x1080; run on tests/support/virtual-desktop");
    return;
  }
  for (auto _ : state) {
    const auto image = source->grab(monitors[1]);
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.SetBytesProcessed(state.iterations() * 1920 * 1080 * 4);
}

void shared_memory(benchmark::State& state) {
  grab_monitor(state, PixelTransfer::shared_memory_when_possible);
}
void requests_only(benchmark::State& state) { grab_monitor(state, PixelTransfer::requests_only); }

BENCHMARK(shared_memory)
    ->Name("grab_1920x1080/shared_memory")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK(requests_only)
    ->Name("grab_1920x1080/requests_only")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
