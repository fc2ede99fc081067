#pragma once

#include <string>

namespace zovan::shell {

// The usage dialog's text: its nine lines joined by line feeds, none after the last.
std::string usage_text();

}  // namespace zovan::shell
