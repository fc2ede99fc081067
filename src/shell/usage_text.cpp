#include "shell/usage_text.h"

#include "shell/window_texts.h"

namespace zovan::shell {

std::string usage_text() {
  std::string text{texts::usage_lines.front()};
  for (std::size_t i = 1; i < texts::usage_lines.size(); ++i) {
    text += '\n';
    text += texts::usage_lines[i];
  }
  return text;
}

}  // namespace zovan::shell
