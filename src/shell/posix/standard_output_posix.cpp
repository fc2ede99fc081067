#include "shell/standard_output.h"

namespace zovan::shell {

// The process's own standard output and error are where its starter looks.
void connect_standard_output() {}

}  // namespace zovan::shell
