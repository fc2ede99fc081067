#pragma once

#include <cstddef>

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include "platform/x11/x11_handles.h"

namespace zovan::platform::x11 {

// A System V shared memory segment mapped into this process.
class ShmSegment {
 public:
  // Throws std::runtime_error with the system's reason when no segment can be made.
  explicit ShmSegment(std::size_t bytes);
  ~ShmSegment();
  ShmSegment(const ShmSegment&) = delete;
  ShmSegment& operator=(const ShmSegment&) = delete;

  int id() const { return id_; }
  char* address() const { return address_; }
  // Marks the segment for removal once every process has detached, so it cannot leak even if
  // this process dies. Call after the X server has attached it.
  void remove_when_detached();

 private:
  int id_ = -1;
  char* address_ = nullptr;
  bool removal_marked_ = false;
};

// A ZPixmap image whose pixels the X server writes straight into shared memory: one request per
// capture and no copy through the socket. Only for a server on this machine.
class ShmImage {
 public:
  // Throws std::runtime_error when the segment cannot be made or the server cannot attach it
  // (a display on another machine).
  ShmImage(Display* display, Visual* visual, int depth, int width, int height);
  ~ShmImage();
  ShmImage(const ShmImage&) = delete;
  ShmImage& operator=(const ShmImage&) = delete;

  int width() const { return image_->width; }
  int height() const { return image_->height; }
  const XImage& image() const { return *image_; }

  // Fills the image with the pixels of `drawable` whose top left corner is (x, y); the area
  // must lie inside the drawable. Throws std::runtime_error when the server refuses.
  void read(Drawable drawable, int x, int y);

  // Fills the image's memory with the `width` x `height` pixels of `drawable` from (x, y) instead,
  // rows as the server lays them out for that width, and describes them; valid until the next
  // read. The area must fit in the image and lie inside the drawable. Throws
  // std::runtime_error when the server refuses.
  const XImage& read_area(Drawable drawable, int x, int y, int width, int height);

 private:
  void read_into(XImage& image, Drawable drawable, int x, int y);

  Display* display_;
  Visual* visual_;
  int depth_;
  XShmSegmentInfo info_{};
  ImageHandle image_;  // its pixel pointer borrows segment_'s mapping
  ImageHandle area_;   // the last read_area's, over the same memory
  ShmSegment segment_;
  bool attached_ = false;
};

}  // namespace zovan::platform::x11
