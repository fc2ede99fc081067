// The frame fan-out half of the program with nothing else: net::EventServer on 127.0.0.1 emits
// one fixed 66 KB screen_frame (newest wins) every 50 ms, as the streamer does. bench/load/
// compare.js runs it beside the reference Node.js server emitting the same text at the same
// pace, so the two servers do the same work for the same clients.
//
//   frame_fanout_server [PORT]     prints "PORT n" once listening (port 0 or none: a free one)
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

#include <boost/json/object.hpp>

#include "net/event_server.h"

namespace {

constexpr std::size_t frame_chars = 66'000;
constexpr auto frame_pause = std::chrono::milliseconds(50);

// The same text compare.js gives the reference server: base64 characters in a fixed pattern.
std::string fixed_frame_text() {
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text(frame_chars, 'A');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = alphabet[(i * 7) % alphabet.size()];
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    zovan::net::EventServerOptions options;
    options.origins = zovan::net::OriginPolicy::any;
    zovan::net::EventServer server(options);
    const auto port = static_cast<std::uint16_t>(argc > 1 ? std::atoi(argv[1]) : 0);
    std::cout << "PORT " << server.listen("127.0.0.1", port) << std::endl;
    std::thread([&server] {
      const boost::json::object frame{{"image", fixed_frame_text()}};
      for (;;) {
        server.emit("screen_frame", frame, zovan::Delivery::newest_wins);
        std::this_thread::sleep_for(frame_pause);
      }
    }).detach();
    server.serve();
  } catch (const std::exception& failure) {
    std::cerr << "frame_fanout_server: " << failure.what() << std::endl;
    return 1;
  }
}
