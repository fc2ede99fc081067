#include "screen/yuv420_kernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "screen/yuv420_kernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace zovan::screen::kernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// JFIF conversion in 15-bit fixed point; each row of coefficients sums to 2^15 (luma) or 0.
constexpr std::int32_t kLuma[3] = {9798, 19235, 3736};
constexpr std::int32_t kCb[3] = {-5529, -10855, 16384};
constexpr std::int32_t kCr[3] = {16384, -13720, -2664};
constexpr int kShift = 15;

#if HWY_TARGET == HWY_SCALAR

std::uint8_t to_byte(std::int32_t v) { return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

std::int32_t mix(const std::int32_t* k, std::int32_t r, std::int32_t g, std::int32_t b) {
  return (k[0] * r + k[1] * g + k[2] * b + (1 << (kShift - 1))) >> kShift;
}

void RgbRowsToYuv420(const std::uint8_t* top, const std::uint8_t* bottom, std::size_t plane_stride,
                     int width, std::uint8_t* luma_top, std::uint8_t* luma_bottom, std::uint8_t* cb,
                     std::uint8_t* cr) {
  const auto at = [&](const std::uint8_t* row, int c, int x) { return row[c * plane_stride + x]; };
  for (int x = 0; x < (width + 1) / 2 * 2; ++x) {
    luma_top[x] = to_byte(mix(kLuma, at(top, 0, x), at(top, 1, x), at(top, 2, x)));
    luma_bottom[x] = to_byte(mix(kLuma, at(bottom, 0, x), at(bottom, 1, x), at(bottom, 2, x)));
  }
  for (int x = 0; x < (width + 1) / 2; ++x) {
    std::int32_t mean[3];
    for (int c = 0; c < 3; ++c) {
      mean[c] = (at(top, c, 2 * x) + at(top, c, 2 * x + 1) + at(bottom, c, 2 * x) +
                 at(bottom, c, 2 * x + 1) + 2) >>
                2;
    }
    cb[x] = to_byte(128 + mix(kCb, mean[0], mean[1], mean[2]));
    cr[x] = to_byte(128 + mix(kCr, mean[0], mean[1], mean[2]));
  }
}

#else

using D32 = hn::ScalableTag<std::int32_t>;
using V32 = hn::Vec<D32>;

HWY_INLINE V32 mix(const std::int32_t* k, V32 r, V32 g, V32 b) {
  const D32 d;
  const V32 sum = hn::Add(hn::Add(hn::Mul(r, hn::Set(d, k[0])), hn::Mul(g, hn::Set(d, k[1]))),
                          hn::Add(hn::Mul(b, hn::Set(d, k[2])), hn::Set(d, 1 << (kShift - 1))));
  return hn::ShiftRight<kShift>(sum);
}

void RgbRowsToYuv420(const std::uint8_t* top, const std::uint8_t* bottom, std::size_t plane_stride,
                     int width, std::uint8_t* luma_top, std::uint8_t* luma_bottom, std::uint8_t* cb,
                     std::uint8_t* cr) {
  const D32 d32;
  const hn::Rebind<std::uint8_t, D32> d8;
  const hn::Repartition<std::int16_t, D32> d16;
  const hn::Rebind<std::uint8_t, decltype(d16)> d8x2;
  const int n = int(hn::Lanes(d32));
  const auto bytes = [&](V32 v) { return hn::DemoteTo(d8, v); };  // saturates to 0..255
  // Luma as two pairwise 16-bit multiply-adds, red with green and blue with the rounding term:
  // every coefficient fits 16 bits, so this is the same sum as with three 32-bit multiplies,
  // for twice the pixels per vector.
  const auto weights = [&](std::int32_t a, std::int32_t b) {
    return hn::BitCast(d16, hn::Set(d32, std::int32_t(std::uint32_t(std::uint16_t(a)) |
                                                     std::uint32_t(std::uint16_t(b)) << 16)));
  };
  const auto red_green = weights(kLuma[0], kLuma[1]);
  const auto blue_round = weights(kLuma[2], 1 << (kShift - 1));
  const auto one = hn::Set(d16, 1);
  const int n16 = int(hn::Lanes(d16));
  for (const auto& [rgb, luma] : {std::pair{top, luma_top}, std::pair{bottom, luma_bottom}}) {
    for (int x = 0; x < (width + 1) / 2 * 2; x += n16) {
      const auto load = [&](int c) {
        return hn::PromoteTo(d16, hn::LoadU(d8x2, rgb + c * plane_stride + x));
      };
      const auto r = load(0), g = load(1), b = load(2);
      const auto sum = [&](auto interleave) {
        V32 unused = hn::Zero(d32);
        V32 s = hn::ReorderWidenMulAccumulate(d32, interleave(r, g), red_green, hn::Zero(d32),
                                              unused);
        s = hn::ReorderWidenMulAccumulate(d32, interleave(b, one), blue_round, s, unused);
        return hn::ShiftRight<kShift>(hn::RearrangeToOddPlusEven(s, unused));
      };
      const auto lower = sum([&](auto a, auto c) { return hn::InterleaveLower(d16, a, c); });
      const auto upper = sum([&](auto a, auto c) { return hn::InterleaveUpper(d16, a, c); });
      hn::StoreU(hn::DemoteTo(d8x2, hn::ReorderDemote2To(d16, lower, upper)), d8x2,
                 luma + x);
    }
  }
  const V32 centre = hn::Set(d32, 128);
  for (int x = 0; x < (width + 1) / 2; x += n) {
    V32 mean[3];
    for (int c = 0; c < 3; ++c) {
      const auto row = [&](const std::uint8_t* r) {
        return hn::PromoteTo(d16, hn::LoadU(d8x2, r + c * plane_stride + 2 * x));
      };
      // Pairwise sums of the two rows' samples: the 2x2 totals, in order.
      V32 odd = hn::Zero(d32);
      const V32 even = hn::ReorderWidenMulAccumulate(d32, hn::Add(row(top), row(bottom)),
                                                     one, hn::Zero(d32), odd);
      mean[c] = hn::ShiftRight<2>(hn::Add(hn::RearrangeToOddPlusEven(even, odd), hn::Set(d32, 2)));
    }
    hn::StoreU(bytes(hn::Add(centre, mix(kCb, mean[0], mean[1], mean[2]))), d8, cb + x);
    hn::StoreU(bytes(hn::Add(centre, mix(kCr, mean[0], mean[1], mean[2]))), d8, cr + x);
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
