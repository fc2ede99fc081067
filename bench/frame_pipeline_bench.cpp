// The frame pipeline stage by stage on deterministic frames, beside the same work done with
// Pillow in the same run, and one memcpy of each frame as the floor.
//
//   frame_pipeline_bench [--pillow_repeats=N] [--paired_rounds=R] [google benchmark flags]
// N = 0 skips the Pillow baseline. R > 0 (default 7) also times ours and Pillow in turn on the
// 1920x1080 frames, R rounds each, and prints the ratio round by round: the host's speed drifts
// over the seconds between the benchmarks above and Pillow's run, and pairing takes that out.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/json.hpp>
#include <unistd.h>

#include "screen/frame_encoder.h"

#include "synthetic_frames.h"

namespace {

using zovan::test::FrameKind;

struct Frame {
  std::string name;  // "1920x1080 desktop"
  int width;
  int height;
  std::vector<std::uint8_t> bgra;
};

std::vector<Frame> make_frames() {
  std::vector<Frame> frames;
  const std::pair<int, int> sizes[] = {{1920, 1080}, {2560, 1440}, {3840, 2160}};
  for (const auto& [w, h] : sizes) {
    for (const auto kind : {FrameKind::desktop, FrameKind::photo}) {
      const std::string name = std::to_string(w) + "x" + std::to_string(h) +
                               (kind == FrameKind::desktop ? " desktop" : " photo");
      frames.push_back({name, w, h, zovan::test::synthetic_frame(kind, w, h)});
    }
  }
  return frames;
}

zovan::platform::CapturedImage view(const Frame& f) { return {f.width, f.height, f.bgra}; }

// Copies of one frame filling well over a last-level cache, visited in turn, so that the frame
// in use is never one still cached from its previous visit.
class ColdFrames {
 public:
  explicit ColdFrames(const Frame& f)
      : copies_(std::max<std::size_t>(4, kBytes / f.bgra.size()), f.bgra) {}
  std::size_t count() const { return copies_.size(); }
  std::size_t next() { return next_ = (next_ + 1) % copies_.size(); }
  const std::vector<std::uint8_t>& at(std::size_t i) const { return copies_[i]; }

 private:
  static constexpr std::size_t kBytes = std::size_t(256) << 20;
  std::vector<std::vector<std::uint8_t>> copies_;
  std::size_t next_ = 0;
};

void register_benchmarks(const std::vector<Frame>& frames) {
  for (const Frame& f : frames) {
    const auto add = [&](const std::string& stage, auto body) {
      benchmark::RegisterBenchmark((stage + "/" + f.name).c_str(), body)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Repetitions(5)
          ->ReportAggregatesOnly(true);
    };
    add("memcpy", [&f](benchmark::State& state) {
      std::vector<std::uint8_t> copy(f.bgra.size(), 1);
      for (auto _ : state) {
        std::memcpy(copy.data(), f.bgra.data(), f.bgra.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
      }
    });
    // Cold: each copy reads a frame and writes a buffer untouched for the last several copies,
    // so both miss every cache level, as a frame just captured by another process would.
    add("memcpy cold", [&f](benchmark::State& state) {
      ColdFrames frames(f);
      std::vector<std::vector<std::uint8_t>> copies(frames.count(),
                                                    std::vector<std::uint8_t>(f.bgra.size(), 1));
      for (auto _ : state) {
        const std::size_t i = frames.next();
        std::memcpy(copies[i].data(), frames.at(i).data(), f.bgra.size());
        benchmark::DoNotOptimize(copies[i].data());
        benchmark::ClobberMemory();
      }
    });
    add("total cold", [&f](benchmark::State& state) {
      ColdFrames frames(f);
      zovan::screen::FrameEncoder encoder;
      for (auto _ : state) {
        const std::size_t i = frames.next();
        benchmark::DoNotOptimize(encoder.encode({f.width, f.height, frames.at(i)}).data());
      }
    });
    add("resize", [&f](benchmark::State& state) {
      zovan::screen::FrameEncoder encoder;
      for (auto _ : state) {
        benchmark::DoNotOptimize(encoder.resize(view(f)).luma.data());
      }
    });
    add("jpeg", [&f](benchmark::State& state) {
      zovan::screen::FrameEncoder encoder;
      const zovan::screen::Yuv420Image half = encoder.resize(view(f));
      for (auto _ : state) {
        benchmark::DoNotOptimize(encoder.compress(half).data());
      }
    });
    add("base64", [&f](benchmark::State& state) {
      zovan::screen::FrameEncoder encoder;
      const auto jpeg = encoder.compress(encoder.resize(view(f)));
      const std::vector<std::uint8_t> bytes(jpeg.begin(), jpeg.end());
      for (auto _ : state) {
        benchmark::DoNotOptimize(encoder.to_text(bytes).data());
      }
      state.counters["jpeg_bytes"] = double(bytes.size());
    });
    add("total", [&f](benchmark::State& state) {
      zovan::screen::FrameEncoder encoder;
      for (auto _ : state) {
        benchmark::DoNotOptimize(encoder.encode(view(f)).data());
      }
    });
  }
}

// Keeps the median over repetitions of each benchmark's real time per iteration, in
// milliseconds, by benchmark name: the machine is shared, so the median is the figure to quote.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        ms[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
  }
  std::map<std::string, double> ms;
};

boost::json::object run_pillow(const std::vector<Frame>& frames, int repeats) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("zovan-frame-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string command =
      "/usr/bin/python3 " ZOVAN_PILLOW_PIPELINE_SCRIPT " " + std::to_string(repeats);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const auto path = dir / ("frame" + std::to_string(i) + ".bgra");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(frames[i].bgra.data()),
               std::streamsize(frames[i].bgra.size()));
    command += " '" + frames[i].name + "' " + std::to_string(frames[i].width) + " " +
               std::to_string(frames[i].height) + " " + path.string();
  }
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
      output.append(chunk, n);
    }
    ::pclose(pipe);
  }
  std::filesystem::remove_all(dir);
  boost::system::error_code ec;
  const auto parsed = boost::json::parse(output, ec);
  if (ec || !parsed.is_object()) {
    std::fprintf(stderr, "the Pillow baseline gave no result: %s\n", output.c_str());
    return {};
  }
  return parsed.as_object();
}

double number(const boost::json::value& v) { return v.is_double() ? v.get_double() : 0.0; }

void print_summary(const std::vector<Frame>& frames, const std::map<std::string, double>& ours,
                   const boost::json::object& pillow) {
  std::printf("\n%-18s %9s %9s %9s %9s %9s %9s %9s | %9s %9s %9s | %8s %8s %8s\n", "frame (ms)",
              "memcpy", "mcpy cold", "resize", "jpeg", "base64", "total", "tot cold", "pil conv",
              "pil rsz", "pil total", "pil/ours", "tot/memc", "cold/cld");
  std::printf(
      "(memcpy copies into one buffer kept from run to run, mcpy cold from and to buffers out of\n"
      " every cache; tot cold encodes such a frame; cold/cld is tot cold / mcpy cold; our resize\n"
      " includes the conversion to YCbCr 4:2:0; Pillow's conv is frombytes, its total all four\n"
      " stages)\n");
  for (const Frame& f : frames) {
    const auto at = [&](const char* stage) {
      const auto it = ours.find(std::string(stage) + "/" + f.name);
      return it == ours.end() ? 0.0 : it->second;
    };
    double conv = 0, resize = 0, total = 0;
    if (const auto* p = pillow.if_contains(f.name)) {
      conv = number(p->at("convert"));
      resize = number(p->at("resize"));
      total = number(p->at("total"));
    }
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf(
        "%-18s %9.3f %9.3f %9.3f %9.3f %9.3f %9.3f %9.3f | %9.2f %9.2f %9.2f | %8.1f %8.2f %8.2f\n",
        f.name.c_str(), at("memcpy"), at("memcpy cold"), at("resize"), at("jpeg"), at("base64"),
        at("total"), at("total cold"), conv, resize, total, ratio(total, at("total")),
        ratio(at("total"), at("memcpy")), ratio(at("total cold"), at("memcpy cold")));
  }
}

// Milliseconds per frame of our whole encoding, the median of `frames` in a row.
double time_ours(const Frame& f, int frames) {
  zovan::screen::FrameEncoder encoder;
  benchmark::DoNotOptimize(encoder.encode(view(f)).data());  // buffers sized before timing
  std::vector<double> ms;
  for (int i = 0; i < frames; ++i) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(encoder.encode(view(f)).data());
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
  return ms[ms.size() / 2];
}

void print_paired_rounds(const std::vector<Frame>& frames, int rounds) {
  std::printf("\npaired rounds (ours: median of 20 encodings, then Pillow: median total of 5)\n");
  for (const Frame& f : frames) {
    if (f.width != 1920) {
      continue;
    }
    std::vector<double> ratios;
    std::printf("%-18s", f.name.c_str());
    for (int r = 0; r < rounds; ++r) {
      const double ours = time_ours(f, 20);
      const boost::json::object pillow = run_pillow({f}, 5);
      const auto* p = pillow.if_contains(f.name);
      const double theirs = p != nullptr ? number(p->at("total")) : 0.0;
      ratios.push_back(ours > 0 ? theirs / ours : 0.0);
      std::printf("  %.2f/%.1f=%.1f", ours, theirs, ratios.back());
      std::fflush(stdout);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("  | median Pillow / ours %.1f\n", ratios[ratios.size() / 2]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int pillow_repeats = 10;
  int paired_rounds = 7;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--pillow_repeats=", 17) == 0) {
      pillow_repeats = std::atoi(argv[i] + 17);
    } else if (std::strncmp(argv[i], "--paired_rounds=", 16) == 0) {
      paired_rounds = std::atoi(argv[i] + 16);
    } else {
      rest.push_back(argv[i]);
    }
  }
  int rest_count = int(rest.size());
  benchmark::Initialize(&rest_count, rest.data());
  const std::vector<Frame> frames = make_frames();
  register_benchmarks(frames);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const boost::json::object pillow =
      pillow_repeats > 0 ? run_pillow(frames, pillow_repeats) : boost::json::object{};
  print_summary(frames, reporter.ms, pillow);
  if (pillow_repeats > 0 && paired_rounds > 0) {
    print_paired_rounds(frames, paired_rounds);
  }
  benchmark::Shutdown();
  return 0;
}
