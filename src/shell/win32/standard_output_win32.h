#pragma once

namespace zovan::shell::win32 {

// Diagnostic lines leave the process as on every other system: UTF-8, each ended by a line
// feed (the C runtime's text mode would add a carriage return to each), and a console that
// shows them decodes UTF-8 rather than its OEM code page.
void use_utf8_line_feed_output();

}  // namespace zovan::shell::win32
