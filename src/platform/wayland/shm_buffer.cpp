#include "platform/wayland/shm_buffer.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace zovan::platform::wayland {
namespace {

std::runtime_error system_error(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

int anonymous_file(std::size_t bytes, std::span<const char> contents) {
  const int fd = memfd_create("zovan", MFD_CLOEXEC);
  if (fd < 0) throw system_error("cannot make memory to share with the Wayland compositor");
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    const auto error = system_error("cannot size memory to share with the Wayland compositor");
    close(fd);
    throw error;
  }
  std::size_t written = 0;
  while (written < contents.size()) {
    const ssize_t n = pwrite(fd, contents.data() + written, contents.size() - written,
                             static_cast<off_t>(written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const auto error = system_error("cannot fill memory to share with the Wayland compositor");
      close(fd);
      throw error;
    }
    written += static_cast<std::size_t>(n);
  }
  return fd;
}

ShmBuffer::ShmBuffer(wl_shm* shm, int width, int height, int stride, std::uint32_t format)
    : width_(width),
      height_(height),
      stride_(stride),
      format_(format),
      size_(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height)) {
  const int fd = anonymous_file(size_);
  void* mapped = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (mapped == MAP_FAILED) {
    const auto error = system_error("cannot map memory shared with the Wayland compositor");
    close(fd);
    throw error;
  }
  data_ = static_cast<std::uint8_t*>(mapped);
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size_));
  buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
  // The buffer keeps the memory; neither the pool nor our descriptor is needed any more.
  wl_shm_pool_destroy(pool);
  close(fd);
}

ShmBuffer::~ShmBuffer() {
  if (buffer_ != nullptr) wl_buffer_destroy(buffer_);
  if (data_ != nullptr) munmap(data_, size_);
}

}  // namespace zovan::platform::wayland
