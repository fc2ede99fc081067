#pragma once

namespace zovan::shell {

// Makes the diagnostic lines reach whoever started the program, as UTF-8 lines ended by a line
// feed alone. On Linux the process's own standard output and error already do. A windowed
// Windows program keeps the files or pipes it was handed, points a stream it was not handed at
// the console that started it, and has nowhere to write when Explorer or a shortcut started it.
// Call first, before any line is written and before any thread starts.
void connect_standard_output();

}  // namespace zovan::shell
