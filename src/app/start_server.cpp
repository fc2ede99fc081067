#include "app/start_server.h"

#include <exception>
#include <string>

#include "core/diagnostics.h"

namespace zovan {
namespace {

constexpr std::string_view listen_address = "0.0.0.0";
constexpr std::uint16_t listen_port = 5000;

}  // namespace

void start_server(net::EventServer& server) {
  try {
    server.run(listen_address, listen_port);
  } catch (const std::exception& failure) {
    write_diagnostic(std::string("Error: ") + failure.what());
  }
}

}  // namespace zovan
