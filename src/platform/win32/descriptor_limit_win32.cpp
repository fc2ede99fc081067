#include "platform/descriptor_limit.h"

namespace zovan::platform {

// Windows bounds sockets by memory, not by a per-process count a program could raise.
void raise_descriptor_limit() {}

}  // namespace zovan::platform
