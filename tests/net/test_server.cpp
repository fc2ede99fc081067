// The event server as the end-to-end tests drive it: 127.0.0.1 on a free port (printed as
// "PORT n" on standard output), short heartbeat settings, and handlers that show what
// reached them.
//
// Options: --ping-interval MS --ping-timeout MS --connect-timeout MS --max-payload BYTES
//          --origins any|local --io-threads N --sessions-per-peer N --unjoined-per-peer N
//          --unjoined N --limit-loopback 0|1 --stall-limit MS
//
// Handlers:
//   echo {..}          emits "echo" with the argument as it arrived: {"arg": value}
//   fail {message}     throws std::runtime_error(message)
//   field {name}       reads a field the way the program's handlers do (throws on non-objects)
//                      and emits "field" {"value": ...}
//   slow {ms, tag}     sleeps, then emits "slow_done" {"tag": tag}
//   frames {count, bytes, interval_ms}
//                      emits that many "screen_frame" {"image": text} (newest wins) from a
//                      thread of its own, then "screen_frame_done" {"count": n}
//   flood {count, bytes, interval_ms}
//                      the same in order: "flood" {"index": i, "image": text}, then "flood_done"
//   connect            emits "joined" {"count": joins so far}
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include <boost/json.hpp>

#include "core/event_args.h"
#include "net/event_server.h"

namespace {

namespace json = boost::json;
using zovan::net::EventServer;

zovan::net::EventServerOptions parse_options(int argc, char** argv) {
  zovan::net::EventServerOptions options;
  options.ping_interval = std::chrono::milliseconds(300);
  options.ping_timeout = std::chrono::milliseconds(300);
  options.connect_timeout = std::chrono::milliseconds(1000);
  options.max_payload = 100'000;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--ping-interval") {
      options.ping_interval = std::chrono::milliseconds(std::stol(value));
    } else if (name == "--ping-timeout") {
      options.ping_timeout = std::chrono::milliseconds(std::stol(value));
    } else if (name == "--connect-timeout") {
      options.connect_timeout = std::chrono::milliseconds(std::stol(value));
    } else if (name == "--max-payload") {
      options.max_payload = std::stoul(value);
    } else if (name == "--sessions-per-peer") {
      options.max_sessions_per_peer = std::stoul(value);
    } else if (name == "--unjoined-per-peer") {
      options.max_unjoined_sessions_per_peer = std::stoul(value);
    } else if (name == "--unjoined") {
      options.max_unjoined_sessions = std::stoul(value);
    } else if (name == "--limit-loopback") {
      options.limit_loopback_peers = value == "1";
    } else if (name == "--stall-limit") {
      options.write_stall_limit = std::chrono::milliseconds(std::stol(value));
    } else if (name == "--io-threads") {
      options.io_threads = std::stoul(value);
    } else if (name == "--origins") {
      options.origins =
          value == "any" ? zovan::net::OriginPolicy::any : zovan::net::OriginPolicy::local_network;
    } else {
      throw std::invalid_argument("unknown option " + std::string(name));
    }
  }
  return options;
}

std::int64_t integer_field(const json::value& argument, std::string_view name,
                           std::int64_t fallback) {
  return zovan::field_or(argument, name, fallback).to_number<std::int64_t>();
}

// Emits `event` count times from a thread of its own, as the streamer does, then `event`_done.
void emit_series(EventServer& server, const json::value& argument, std::string event,
                 zovan::Delivery delivery) {
  const auto count = integer_field(argument, "count", 10);
  const auto bytes = integer_field(argument, "bytes", 1000);
  const auto interval = std::chrono::milliseconds(integer_field(argument, "interval_ms", 1));
  std::thread([&server, event, delivery, count, bytes, interval] {
    for (std::int64_t i = 0; i < count; ++i) {
      std::string image(static_cast<std::size_t>(bytes), 'A' + static_cast<char>(i % 26));
      server.emit(event, {{"image", std::move(image)}, {"index", i}}, delivery);
      std::this_thread::sleep_for(interval);
    }
    server.emit(event + "_done", {{"count", count}});
  }).detach();
}

void register_handlers(EventServer& server) {
  static std::atomic<int> joins{0};
  server.on("connect", [&server](const json::value&) {
    server.emit("joined", {{"count", ++joins}});
  });
  server.on("echo", [&server](const json::value& argument) {
    server.emit("echo", {{"arg", argument}});
  });
  server.on("fail", [](const json::value& argument) {
    throw std::runtime_error(
        json::value_to<std::string>(zovan::field_or(argument, "message", "no message")));
  });
  server.on("field", [&server](const json::value& argument) {
    server.emit("field", {{"value", zovan::field_or(argument, "name", "absent")}});
  });
  server.on("slow", [&server](const json::value& argument) {
    std::this_thread::sleep_for(std::chrono::milliseconds(integer_field(argument, "ms", 100)));
    server.emit("slow_done", {{"tag", zovan::field_or(argument, "tag", nullptr)}});
  });
  server.on("frames", [&server](const json::value& argument) {
    emit_series(server, argument, "screen_frame", zovan::Delivery::newest_wins);
  });
  server.on("flood", [&server](const json::value& argument) {
    emit_series(server, argument, "flood", zovan::Delivery::in_order);
  });
}

}  // namespace

int main(int argc, char** argv) {
  try {
    EventServer server(parse_options(argc, argv));
    register_handlers(server);
    const auto port = server.listen("127.0.0.1", 0);
    std::cout << "PORT " << port << std::endl;
    server.serve();
  } catch (const std::exception& failure) {
    std::cerr << "test server: " << failure.what() << std::endl;
    return 1;
  }
}
