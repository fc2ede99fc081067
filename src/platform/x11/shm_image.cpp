#include "platform/x11/shm_image.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <sys/ipc.h>
#include <sys/shm.h>

#include "platform/x11/x11_error_trap.h"

namespace zovan::platform::x11 {
namespace {

std::size_t image_bytes(const XImage& image) {
  return static_cast<std::size_t>(image.bytes_per_line) * static_cast<std::size_t>(image.height);
}

XImage* create_image(Display* display, Visual* visual, int depth, XShmSegmentInfo* info, int width,
                     int height) {
  XImage* image =
      XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, info,
                      static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (image == nullptr) {
    throw std::runtime_error("cannot describe a shared-memory image of " + std::to_string(width) +
                             "x" + std::to_string(height) + " pixels");
  }
  return image;
}

}  // namespace

ShmSegment::ShmSegment(std::size_t bytes) {
  id_ = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id_ < 0) {
    throw std::runtime_error("cannot create a shared memory segment of " + std::to_string(bytes) +
                             " bytes: " + std::strerror(errno));
  }
  void* address = shmat(id_, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    const int error = errno;
    shmctl(id_, IPC_RMID, nullptr);
    throw std::runtime_error(std::string("cannot map a shared memory segment: ") +
                             std::strerror(error));
  }
  address_ = static_cast<char*>(address);
}

ShmSegment::~ShmSegment() {
  shmdt(address_);
  if (!removal_marked_) shmctl(id_, IPC_RMID, nullptr);
}

void ShmSegment::remove_when_detached() {
  if (!removal_marked_ && shmctl(id_, IPC_RMID, nullptr) == 0) removal_marked_ = true;
}

ShmImage::ShmImage(Display* display, Visual* visual, int depth, int width, int height)
    : display_(display),
      visual_(visual),
      depth_(depth),
      image_(create_image(display, visual, depth, &info_, width, height)),
      segment_(image_bytes(*image_)) {
  info_.shmid = segment_.id();
  info_.shmaddr = segment_.address();
  info_.readOnly = False;
  image_->data = segment_.address();
  const auto error = run_trapping_errors(display_, [&] { XShmAttach(display_, &info_); });
  if (error) {
    throw std::runtime_error("the X server cannot attach shared memory: " + error->description);
  }
  attached_ = true;
  segment_.remove_when_detached();
}

ShmImage::~ShmImage() {
  if (attached_) XShmDetach(display_, &info_);
}

void ShmImage::read(Drawable drawable, int x, int y) { read_into(*image_, drawable, x, y); }

const XImage& ShmImage::read_area(Drawable drawable, int x, int y, int width, int height) {
  if (!area_ || area_->width != width || area_->height != height) {
    area_.reset();
    // Only a description of the segment's memory, which destroying it leaves alone.
    area_.reset(create_image(display_, visual_, depth_, &info_, width, height));
    area_->data = segment_.address();
  }
  if (width > image_->width || height > image_->height ||
      image_bytes(*area_) > image_bytes(*image_)) {
    throw std::runtime_error("cannot copy " + std::to_string(width) + "x" + std::to_string(height) +
                             " pixels into a shared-memory image of " +
                             std::to_string(this->width()) + "x" + std::to_string(this->height()));
  }
  read_into(*area_, drawable, x, y);
  return *area_;
}

void ShmImage::read_into(XImage& image, Drawable drawable, int x, int y) {
  const auto error = run_trapping_errors(
      display_, [&] { XShmGetImage(display_, drawable, &image, x, y, AllPlanes); });
  if (error) {
    throw std::runtime_error("the X server refused to copy " + std::to_string(image.width) + "x" +
                             std::to_string(image.height) + " pixels at " + std::to_string(x) +
                             "," + std::to_string(y) + ": " + error->description);
  }
}

}  // namespace zovan::platform::x11
