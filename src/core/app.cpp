// The program's entry point. Until the other subsystems join the start-up sequence, it serves
// the event server with no handlers.
#include <chrono>
#include <thread>

#include "core/control_state.h"
#include "core/start_server.h"
#include "net/event_server.h"
#include "platform/dpi.h"

int main() {
  zovan::platform::make_process_dpi_aware();
  // Both live until the process ends; nothing is torn down at exit.
  static zovan::net::EventServer server;
  static zovan::ControlState state;
  std::thread(zovan::start_server, std::ref(server)).detach();
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}
