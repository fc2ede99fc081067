#include "platform/dpi.h"

namespace zovan::platform {

// X11 reports real pixels to every client; there is nothing to declare.
void make_process_dpi_aware() {}

}  // namespace zovan::platform
