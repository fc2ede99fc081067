#pragma once

#include "net/event_server.h"

namespace zovan {

// The server thread's body: runs `server` on all IPv4 interfaces, TCP port 5000, for as long as
// it serves. A failure to start or run (the port taken, say) becomes one "Error: {error}" line
// on standard output, and the function returns.
void start_server(net::EventServer& server);

}  // namespace zovan
