// The frame pipeline stage by stage on deterministic frames, beside the same work done with
// Pillow in the same run, and one memcpy of each frame as the floor.
//
//   frame_pipeline_bench [--pillow_repeats=N] [--pairs=P] [--simd=T] [google benchmark flags]
// N = 0 skips the Pillow baseline. P > 0 (default 61) also times ours and Pillow in turn on the
// 1920x1080 frames, P pairs of frames each, and prints the median ratio of the pairs: the host's
// speed drifts over the seconds between the benchmarks above and Pillow's run, and pairing
// takes that out. The same P pairs, with or without Pillow, time our encoding of a cold frame
// and a cold memcpy in turn. T names the SIMD target to run (AVX2, SSE4, ...) in place of the best
// this processor has, for the figures of machines that lack it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/json.hpp>
#include <hwy/targets.h>
#include <unistd.h>
#ifndef _WIN32
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#endif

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
      : copies_(std::max<std::size_t>(4, bytes_to_cover / f.bgra.size()), f.bgra) {}
  std::size_t count() const { return copies_.size(); }
  std::size_t next() { return next_ = (next_ + 1) % copies_.size(); }
  const std::vector<std::uint8_t>& at(std::size_t i) const { return copies_[i]; }

 private:
  static constexpr std::size_t bytes_to_cover = std::size_t(256) << 20;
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
      ZOVAN_PYTHON " " ZOVAN_PILLOW_PIPELINE_SCRIPT " " + std::to_string(repeats);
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

// The median time of `work(i)` over the next three frames i of `frames`, in milliseconds.
template <class Work>
double time_cold(ColdFrames& frames, Work work) {
  double ms[3];
  for (double& m : ms) {
    const std::size_t i = frames.next();
    const auto start = std::chrono::steady_clock::now();
    work(i);
    m = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  std::sort(std::begin(ms), std::end(ms));
  return ms[1];
}

double quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  return values[std::size_t(q * double(values.size() - 1) + 0.5)];
}

// The medians of two timings taken `pairs` times in turn, the order swapped every pair so that
// both sides of each ratio ran within a fraction of a second of each other, and the median and
// quartiles of the ratios first / second.
struct InTurn {
  double first = 0;
  double second = 0;
  double ratio = 0;
  double low = 0;
  double high = 0;
};

template <class First, class Second>
InTurn time_in_turn(int pairs, First first, Second second) {
  std::vector<double> firsts, seconds, ratios;
  for (int i = 0; i < pairs; ++i) {
    if (i % 2 == 0) {
      firsts.push_back(first());
      seconds.push_back(second());
    } else {
      seconds.push_back(second());
      firsts.push_back(first());
    }
    ratios.push_back(firsts.back() / seconds.back());
  }
  return {quantile(firsts, 0.5), quantile(seconds, 0.5), quantile(ratios, 0.5),
          quantile(ratios, 0.25), quantile(ratios, 0.75)};
}

// Our encoding of a cold frame and a cold memcpy of one in turn (each the median of three
// frames), for the ratio to the copy without the host's drift. Both walk one set of copies, so
// every frame either side reads has gone through every cache since its previous visit.
void print_paired_cold(const std::vector<Frame>& frames, int pairs) {
  std::printf(
      "\npaired cold frames (%d pairs of our encoding and a memcpy, the median of 3 frames "
      "each)\n",
      pairs);
  std::printf("%-18s %12s %12s %14s %18s\n", "frame", "ours (ms)", "memcpy (ms)", "ours / memcpy",
              "quartiles");
  for (const Frame& f : frames) {
    if (f.width != 1920) {
      continue;
    }
    ColdFrames sources(f);
    std::vector<std::vector<std::uint8_t>> copies(sources.count(),
                                                  std::vector<std::uint8_t>(f.bgra.size(), 1));
    zovan::screen::FrameEncoder encoder;
    encoder.encode(view(f));  // buffers sized before timing
    const auto copy = [&](std::size_t i) {
      std::memcpy(copies[i].data(), sources.at(i).data(), f.bgra.size());
      benchmark::DoNotOptimize(copies[i].data());
      benchmark::ClobberMemory();
    };
    const auto encode = [&](std::size_t i) {
      benchmark::DoNotOptimize(encoder.encode({f.width, f.height, sources.at(i)}).data());
    };
    const InTurn t = time_in_turn(
        pairs, [&] { return time_cold(sources, encode); },
        [&] { return time_cold(sources, copy); });
    std::printf("%-18s %12.3f %12.3f %14.2f %8.2f to %5.2f\n", f.name.c_str(), t.first, t.second,
                t.ratio, t.low, t.high);
  }
}

#ifndef _WIN32
// The Pillow baseline runs beside the Linux build only: the Windows build under Wine cannot start
// the Linux Python, so it has no Pillow pairs either.

// Milliseconds per frame of our whole encoding, the median of `frames` in a row.
double time_ours(zovan::screen::FrameEncoder& encoder, const Frame& f, int frames) {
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

// The Pillow pipeline kept running on one frame, timing one encoding whenever asked, so that
// its frames and ours can alternate within milliseconds.
class PillowWorker {
 public:
  explicit PillowWorker(const Frame& f)
      : path_(std::filesystem::temp_directory_path() /
              ("zovan-frame-bench-" + std::to_string(::getpid()) + ".bgra")) {
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(f.bgra.data()), std::streamsize(f.bgra.size()));
    int to_child[2], from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) {
      throw std::runtime_error("no pipe for the Pillow worker");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    for (const int fd : {to_child[0], to_child[1], from_child[0], from_child[1]}) {
      posix_spawn_file_actions_addclose(&actions, fd);
    }
    const std::string width = std::to_string(f.width), height = std::to_string(f.height);
    const std::string path = path_.string();
    const char* argv[] = {ZOVAN_PYTHON,
                          ZOVAN_PILLOW_PIPELINE_SCRIPT,
                          "--serve",
                          width.c_str(),
                          height.c_str(),
                          path.c_str(),
                          nullptr};
    const int spawned =
        posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(to_child[0]);
    ::close(from_child[1]);
    requests_ = ::fdopen(to_child[1], "w");
    answers_ = ::fdopen(from_child[0], "r");
    if (spawned != 0 || read_line() != "ready") {
      throw std::runtime_error("the Pillow worker did not start");
    }
  }
  PillowWorker(const PillowWorker&) = delete;
  PillowWorker& operator=(const PillowWorker&) = delete;
  ~PillowWorker() {
    std::fclose(requests_);  // end of its input ends the worker
    std::fclose(answers_);
    ::waitpid(pid_, nullptr, 0);
    std::filesystem::remove(path_);
  }

  double time_one() {
    std::fputs("\n", requests_);
    std::fflush(requests_);
    return std::atof(read_line().c_str());
  }

 private:
  std::string read_line() {
    char line[64];
    return std::fgets(line, sizeof line, answers_) ? std::string(line, std::strcspn(line, "\n"))
                                                   : std::string();
  }

  std::filesystem::path path_;
  pid_t pid_ = -1;
  FILE* requests_ = nullptr;
  FILE* answers_ = nullptr;
};

// Ours (the median of three frames) and one Pillow frame in turn. Both run on this one
// processor: the one waiting leaves it to the other, so it never idles and slows down
// between turns, and both see the same clock and neighbours.
void print_paired_frames(const std::vector<Frame>& frames, int pairs) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  sched_setaffinity(0, sizeof one, &one);  // the worker inherits it
  std::printf("\npaired frames (%d pairs of ours, the median of 3 frames, and one Pillow frame)\n",
              pairs);
  std::printf("%-18s %12s %12s %14s %18s\n", "frame", "ours (ms)", "Pillow (ms)", "Pillow / ours",
              "quartiles");
  for (const Frame& f : frames) {
    if (f.width != 1920) {
      continue;
    }
    PillowWorker pillow(f);
    zovan::screen::FrameEncoder encoder;
    time_ours(encoder, f, 3);  // buffers sized before timing
    const InTurn t = time_in_turn(
        pairs, [&] { return pillow.time_one(); }, [&] { return time_ours(encoder, f, 3); });
    std::printf("%-18s %12.2f %12.1f %14.1f %8.1f to %5.1f\n", f.name.c_str(), t.second, t.first,
                t.ratio, t.low, t.high);
  }
}

#endif  // _WIN32

}  // namespace

int main(int argc, char** argv) {
  int pillow_repeats = 10;
  int pairs = 61;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--pillow_repeats=", 17) == 0) {
      pillow_repeats = std::atoi(argv[i] + 17);
    } else if (std::strncmp(argv[i], "--pairs=", 8) == 0) {
      pairs = std::atoi(argv[i] + 8);
    } else if (std::strncmp(argv[i], "--simd=", 7) == 0) {
      const std::vector<std::int64_t> targets = hwy::SupportedAndGeneratedTargets();
      const auto named = std::find_if(targets.begin(), targets.end(), [&](std::int64_t t) {
        return std::strcmp(hwy::TargetName(t), argv[i] + 7) == 0;
      });
      if (named == targets.end()) {
        std::fprintf(stderr, "no SIMD target %s on this processor and build\n", argv[i] + 7);
        return 2;
      }
      hwy::SetSupportedTargetsForTest(*named);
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
#ifndef _WIN32
  if (pillow_repeats > 0 && pairs > 0) {
    print_paired_frames(frames, pairs);
  }
#endif
  if (pairs > 0) {
    print_paired_cold(frames, pairs);
  }
  benchmark::Shutdown();
  return 0;
}
