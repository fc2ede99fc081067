#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zovan::screen {

// Elements starting on a cache line, with `lead` more elements before the first one that may be
// read (not relied on). The row kernels load and store whole vectors: a vector that starts
// inside a cache line touches two lines, and at this code's load rates that second access costs
// more than any arithmetic it saves.
template <class T>
class AlignedBuffer {
 public:
  static constexpr std::size_t line_bytes = 64;

  void assign(std::size_t count, std::size_t lead = 0) {
    const std::size_t spare = line_bytes / sizeof(T);
    storage_.assign(count + lead + spare, T{});
    const auto address = reinterpret_cast<std::uintptr_t>(storage_.data() + lead);
    data_ = storage_.data() + lead + (line_bytes - address % line_bytes) % line_bytes / sizeof(T);
  }

  T* data() { return data_; }
  const T* data() const { return data_; }

 private:
  std::vector<T> storage_;
  T* data_ = nullptr;
};

}  // namespace zovan::screen
