#include "screen/jpeg_encoder.h"

#include <stdexcept>
#include <string>

#include <turbojpeg.h>

namespace zovan::screen {

JpegEncoder::JpegEncoder() : handle_(tjInitCompress()) {
  if (handle_ == nullptr) {
    throw std::runtime_error(std::string("cannot start the JPEG encoder: ") +
                             tjGetErrorStr2(nullptr));
  }
}

JpegEncoder::~JpegEncoder() { tjDestroy(handle_); }

std::span<const std::uint8_t> JpegEncoder::encode(const Yuv420Image& image) {
  // The worst case for this size, so TurboJPEG never has to grow the buffer behind our back.
  const unsigned long capacity = tjBufSize(image.width, image.height, TJSAMP_420);
  if (capacity == static_cast<unsigned long>(-1)) {
    throw std::runtime_error("cannot encode a " + std::to_string(image.width) + "x" +
                             std::to_string(image.height) + " image as JPEG");
  }
  if (buffer_.size() < capacity) {
    buffer_.resize(capacity);
  }
  unsigned char* out = buffer_.data();
  unsigned long size = capacity;
  const unsigned char* planes[3] = {image.luma.data(), image.cb.data(), image.cr.data()};
  const int strides[3] = {image.luma_stride, image.chroma_stride, image.chroma_stride};
  if (tjCompressFromYUVPlanes(handle_, planes, image.width, strides, image.height, TJSAMP_420, &out,
                              &size, kFrameJpegQuality, TJFLAG_NOREALLOC) != 0) {
    throw std::runtime_error(std::string("JPEG encoding failed: ") + tjGetErrorStr2(handle_));
  }
  return {buffer_.data(), size};
}

}  // namespace zovan::screen
