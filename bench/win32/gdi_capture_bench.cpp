// One monitor's frame through the GDI grabber: BitBlt of the screen into the reused DIB section.
#include <cstdint>

#include <benchmark/benchmark.h>

#include "platform/dpi.h"
#include "platform/screen_source.h"

namespace zovan::platform {
namespace {

void BM_GdiGrab(benchmark::State& state) {
  make_process_dpi_aware();
  const auto source = open_screen_source();
  const CaptureRegion monitor = source->monitors().at(1);
  const CaptureRegion region{monitor.left, monitor.top, static_cast<int>(state.range(0)),
                             static_cast<int>(state.range(1))};
  for (auto _ : state) {
    const CapturedImage image = source->grab(region);
    benchmark::DoNotOptimize(image.pixels[image.pixels.size() - 1]);
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t{region.width} * region.height * 4);
}
BENCHMARK(BM_GdiGrab)->Args({1920, 1080})->Args({960, 540})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zovan::platform

BENCHMARK_MAIN();
