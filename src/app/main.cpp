// The program's entry point: the start-up sequence, then the window's event loop for the rest of
// the process. The process ends only through the tray's quit item.
#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "app/event_table.h"
#include "app/start_server.h"
#include "core/control_state.h"
#include "core/diagnostics.h"
#include "net/discovery.h"
#include "net/event_server.h"
#include "platform/descriptor_limit.h"
#include "platform/dpi.h"
#include "platform/input_injection.h"
#include "platform/raw_keyboard.h"
#include "platform/screen_source.h"
#include "screen/stream_screen.h"
#include "shell/desktop_shell.h"
#include "shell/standard_output.h"

namespace {

using namespace zovan;

// Everything here lives until the process ends: nothing is torn down at exit. With `instance`,
// later starts of the program bring this one's window up.
[[noreturn]] void start_up(shell::SingleInstance* instance) {
  platform::make_process_dpi_aware();
  platform::raise_descriptor_limit();

  static net::EventServer server;

  static std::unique_ptr<platform::InputInjector> injector = platform::open_input_injector();
  static std::unique_ptr<platform::RawKeyboard> raw_keyboard = platform::open_raw_keyboard();
  injector->set_fail_safe(platform::FailSafe::on);

  static ControlState state;

  register_event_handlers(server, {.state = state,
                                   .open_screen = platform::open_screen_source,
                                   .injector = *injector,
                                   .raw_keyboard = *raw_keyboard});

  static shell::DesktopShell shell(state);

  // The three long-running threads, none waiting on another; each runs until the process ends.
  std::thread([] { net::udp_discovery_listener(state); }).detach();
  std::thread([] { start_server(server); }).detach();
  std::thread([] { screen::stream_screen(state, platform::open_screen_source, server); }).detach();

  if (instance != nullptr) shell.run(*instance);
  shell.run();
}

}  // namespace

int main() {
  zovan::shell::connect_standard_output();
  // Before anything else, so that a second start touches neither ports nor devices.
  std::unique_ptr<shell::SingleInstance> instance;
  try {
    instance = shell::SingleInstance::claim();
    if (!instance) {
      write_diagnostic(shell::already_running_line);
      return 0;
    }
  } catch (const std::exception& failure) {
    // Without the check the program still serves, as it did before there was one.
    write_event_report(std::string("running without the single-instance check: ") + failure.what());
  }
  try {
    start_up(instance.get());
  } catch (const std::exception& failure) {
    // Only the desktop facilities can fail before the window runs: without them there is
    // nothing to serve.
    write_diagnostic(std::string("Error: ") + failure.what());
    return 1;
  }
}
