#include "screen/yuv420_kernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "screen/yuv420_kernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace zovan::screen::kernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#include "screen/yuv420_block-inl.h"

#if HWY_TARGET == HWY_SCALAR

void RgbRowsToYuv420(const std::uint8_t* top, const std::uint8_t* bottom, std::size_t plane_stride,
                     int width, std::uint8_t* luma_top, std::uint8_t* luma_bottom, std::uint8_t* cb,
                     std::uint8_t* cr) {
  for (int x = 0; x < (width + 1) / 2 * 2; x += 2) {
    std::int32_t rgb[2][2][3];
    for (int column = 0; column < 2; ++column) {
      for (int c = 0; c < 3; ++c) {
        rgb[0][column][c] = top[c * plane_stride + x + column];
        rgb[1][column][c] = bottom[c * plane_stride + x + column];
      }
    }
    store_yuv420_block(rgb, luma_top + x, luma_bottom + x, cb + x / 2, cr + x / 2);
  }
}

#else

void RgbRowsToYuv420(const std::uint8_t* top, const std::uint8_t* bottom, std::size_t plane_stride,
                     int width, std::uint8_t* luma_top, std::uint8_t* luma_bottom, std::uint8_t* cb,
                     std::uint8_t* cr) {
  const hn::ScalableTag<std::int16_t> d16;
  const hn::Rebind<std::uint8_t, decltype(d16)> d8x2;
  const int n = int(hn::Lanes(d16));
  for (int x = 0; x < (width + 1) / 2 * 2; x += n) {
    hn::Vec<decltype(d16)> top_rgb[3], bottom_rgb[3];
    for (int c = 0; c < 3; ++c) {
      top_rgb[c] = hn::PromoteTo(d16, hn::LoadU(d8x2, top + c * plane_stride + x));
      bottom_rgb[c] = hn::PromoteTo(d16, hn::LoadU(d8x2, bottom + c * plane_stride + x));
    }
    store_yuv420_block(top_rgb, bottom_rgb, luma_top + x, luma_bottom + x, cb + x / 2, cr + x / 2);
  }
}

#endif  // HWY_TARGET == HWY_SCALAR

}  // namespace HWY_NAMESPACE
}  // namespace zovan::screen::kernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace zovan::screen::kernels {

HWY_EXPORT(RgbRowsToYuv420);

void rgb_rows_to_yuv420(const std::uint8_t* top, const std::uint8_t* bottom,
                        std::size_t plane_stride, int width, std::uint8_t* luma_top,
                        std::uint8_t* luma_bottom, std::uint8_t* cb, std::uint8_t* cr) {
  HWY_DYNAMIC_DISPATCH(RgbRowsToYuv420)
  (top, bottom, plane_stride, width, luma_top, luma_bottom, cb, cr);
}

}  // namespace zovan::screen::kernels
#endif
