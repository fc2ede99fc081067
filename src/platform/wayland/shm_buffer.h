#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include <wayland-client.h>

namespace zovan::platform::wayland {

// A wl_buffer in memory shared with the compositor (an anonymous file mapped on both sides).
class ShmBuffer {
 public:
  // Throws std::runtime_error when the memory cannot be made.
  ShmBuffer(wl_shm* shm, int width, int height, int stride, std::uint32_t format);
  ~ShmBuffer();
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  wl_buffer* buffer() const { return buffer_; }
  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
  bool fits(int width, int height, int stride, std::uint32_t format) const {
    return width == width_ && height == height_ && stride == stride_ && format == format_;
  }

 private:
  int width_;
  int height_;
  int stride_;
  std::uint32_t format_;
  std::size_t size_;
  std::uint8_t* data_ = nullptr;
  wl_buffer* buffer_ = nullptr;
};

// An anonymous file of `bytes` bytes holding `contents` (when given) for handing to the
// compositor. Throws std::runtime_error. The caller closes the descriptor.
int anonymous_file(std::size_t bytes, std::span<const char> contents = {});

}  // namespace zovan::platform::wayland
