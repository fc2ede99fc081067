#pragma once

namespace zovan::platform {

// Lets the process open as many descriptors as the system allows it, rather than the lower
// default many systems start programs with: every client holds one, and a few hundred idle
// peers must not lock the phone out. Silent in every case; a no-op where there is no such limit.
void raise_descriptor_limit();

}  // namespace zovan::platform
