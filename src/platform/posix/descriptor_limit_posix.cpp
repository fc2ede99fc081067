#include <sys/resource.h>

#include "platform/descriptor_limit.h"

namespace zovan::platform {

void raise_descriptor_limit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  // A refusal leaves the old limit, which still serves a few hundred clients.
  setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace zovan::platform
