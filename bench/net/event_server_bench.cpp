// The event server under load on loopback, with raw WebSocket clients in this process:
//   BM_FrameFanOut/N  one 66 KB screen_frame emitted to N clients; CPU time of the server's
//                     I/O thread and of the emitting thread, per frame and per client, and the
//                     emit call alone (encode once + one post per client).
//   BM_EventLatency/C/S  C clients each emitting an event every S microseconds for 2 s; time
//                     from just before the client's write to the start of the handler, p50
//                     and p99, and how busy the server's I/O thread was.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/json.hpp>
#include <pthread.h>
#include <time.h>

#include "net/event_server.h"

#include "bench_client.h"

namespace {

using zovan::bench::BenchClient;
using zovan::net::EventServer;

// The CPU time `thread` has used. The benchmarks check thread_cpu_clocks() first: MinGW's
// winpthreads, for one, has no per-thread CPU clocks.
double thread_cpu_seconds(pthread_t thread) {
  clockid_t clock{};
  timespec now{};
  if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &now) != 0) {
    throw std::runtime_error("no per-thread CPU clock");
  }
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

bool thread_cpu_clocks(benchmark::State& state) {
  clockid_t clock{};
  if (pthread_getcpuclockid(pthread_self(), &clock) == 0) return true;
  state.SkipWithError("this platform has no per-thread CPU clocks");
  return false;
}

// The server serving on its own thread, and a way to stop it.
struct RunningServer {
  explicit RunningServer(EventServer& server) : server(server) {
    port = server.listen("127.0.0.1", 0);
    thread = std::thread([&server] { server.serve(); });
  }
  ~RunningServer() {
    server.stop();
    thread.join();
  }
  EventServer& server;
  std::uint16_t port = 0;
  std::thread thread;
};

std::string frame_text(std::size_t bytes) {
  std::string text(bytes, 'A');
  for (std::size_t i = 0; i < bytes; ++i)
    text[i] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+/"[i % 38];
  return text;
}

void BM_FrameFanOut(benchmark::State& state) {
  if (!thread_cpu_clocks(state)) return;
  const auto client_count = static_cast<std::size_t>(state.range(0));
  EventServer server;
  RunningServer running(server);
  std::atomic<std::size_t> received{0};
  std::atomic<bool> done{false};
  std::vector<std::unique_ptr<BenchClient>> clients;
  for (std::size_t i = 0; i < client_count; ++i) {
    clients.push_back(std::make_unique<BenchClient>(running.port));
  }
  std::vector<std::thread> readers;
  for (auto& client : clients) {
    readers.emplace_back([&client, &received, &done] {
      try {
        while (!done) {
          if (client->read().rfind("42[\"screen_frame\"", 0) == 0) ++received;
        }
      } catch (const std::exception&) {
      }
    });
  }
  const boost::json::object frame{{"image", frame_text(66'000)}};
  const double io_start = thread_cpu_seconds(running.thread.native_handle());
  double emit_cpu = 0;
  std::size_t frames = 0;
  for (auto _ : state) {
    const auto target = received.load() + client_count;
    const double before = thread_cpu_seconds(pthread_self());
    server.emit("screen_frame", frame, zovan::Delivery::newest_wins);
    emit_cpu += thread_cpu_seconds(pthread_self()) - before;
    // Every client gets every frame: the next one is emitted once all have it.
    while (received.load() < target) std::this_thread::yield();
    ++frames;
  }
  const double io_cpu = thread_cpu_seconds(running.thread.native_handle()) - io_start;
  const double per_frame_us = (io_cpu + emit_cpu) / static_cast<double>(frames) * 1e6;
  state.counters["server_cpu_us_per_frame"] = per_frame_us;
  state.counters["server_cpu_us_per_client"] = per_frame_us / static_cast<double>(client_count);
  state.counters["emit_call_us"] = emit_cpu / static_cast<double>(frames) * 1e6;
  done = true;
  for (auto& client : clients) client->close();
  for (auto& reader : readers) reader.join();
}
BENCHMARK(BM_FrameFanOut)->Arg(1)->Arg(10)->Arg(50)->UseRealTime()->MinTime(2.0);

void BM_EventLatency(benchmark::State& state) {
  if (!thread_cpu_clocks(state)) return;
  const auto client_count = static_cast<std::size_t>(state.range(0));
  const auto spacing = std::chrono::microseconds(state.range(1));
  const int events_per_client = static_cast<int>(std::chrono::seconds(2) / spacing);
  EventServer server;
  std::mutex mutex;
  std::vector<double> latencies_us;
  latencies_us.reserve(client_count * events_per_client);
  server.on("bench", [&](const boost::json::value& argument) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const auto sent = argument.as_object().at("t").to_number<std::int64_t>();
    std::lock_guard lock(mutex);
    latencies_us.push_back(static_cast<double>(now - sent) / 1e3);
  });
  RunningServer running(server);
  const double io_start = thread_cpu_seconds(running.thread.native_handle());
  const auto wall_start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    std::vector<std::thread> senders;
    for (std::size_t c = 0; c < client_count; ++c) {
      senders.emplace_back([&running, spacing, events_per_client] {
        BenchClient client(running.port);
        for (int i = 0; i < events_per_client; ++i) {
          const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
          client.send("42[\"bench\",{\"t\":" + std::to_string(now) + ",\"dx\":3,\"dy\":-1}]");
          std::this_thread::sleep_for(spacing);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        client.close();
      });
    }
    for (auto& sender : senders) sender.join();
  }
  state.counters["io_thread_busy"] =
      (thread_cpu_seconds(running.thread.native_handle()) - io_start) /
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  std::lock_guard lock(mutex);
  std::sort(latencies_us.begin(), latencies_us.end());
  auto at = [&](double q) {
    return latencies_us[static_cast<std::size_t>(q * (latencies_us.size() - 1))];
  };
  state.counters["events"] = static_cast<double>(latencies_us.size());
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = latencies_us.back();
}
// {clients, microseconds between one client's events}: a phone sends pointer moves at its touch
// rate (60 to 120 Hz); 4 ms is twice that, 500 us a flood.
BENCHMARK(BM_EventLatency)
    ->Args({1, 4000})
    ->Args({10, 4000})
    ->Args({10, 500})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
