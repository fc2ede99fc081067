#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace zovan::testing {

// The input_recorder X client running as a child process, read line by line.
class RecorderProcess {
 public:
  // Starts `program` with `arguments` and waits for its "ready" line. Throws std::runtime_error
  // when it does not get ready within a few seconds.
  RecorderProcess(const std::string& program, const std::vector<std::string>& arguments);
  // Stops the recorder by its PID.
  ~RecorderProcess();
  RecorderProcess(const RecorderProcess&) = delete;
  RecorderProcess& operator=(const RecorderProcess&) = delete;

  // The next line the recorder wrote, or nullopt when none came within `timeout`.
  std::optional<std::string> next_line(std::chrono::milliseconds timeout);

 private:
  void stop();

  pid_t pid_ = -1;
  int output_ = -1;
  std::string pending_;
};

}  // namespace zovan::testing
