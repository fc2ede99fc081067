#include "screen/vertical_kernels.h"

#include <algorithm>
#include <stdexcept>

#include "screen/lanczos_weights.h"

// Compiled once per SIMD target; HWY_DYNAMIC_DISPATCH picks the best one this CPU runs.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "screen/vertical_kernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace zovan::screen::kernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#include "screen/lanczos_sums-inl.h"
#include "screen/yuv420_block-inl.h"

#if HWY_TARGET == HWY_SCALAR

void BlendRow(const std::int16_t* const* rows, std::size_t stride, int count,
              const std::int32_t* weights, int width, std::uint8_t* planes,
              std::size_t plane_stride) {
  for (int x = 0; x < width; ++x) {
    for (int colour = 0; colour < 3; ++colour) {
      std::int32_t sum = rounding_bias;
      for (int t = 0; t < count; ++t) {
        sum += rows[t][colour * stride + x] * weights[t];
      }
      planes[colour * plane_stride + x] = clip_to_byte(sum);
    }
  }
}

void BlendPairToYuv420(const std::int16_t* const* rows, std::size_t stride,
                       const std::int32_t* weights, int width, std::uint8_t* luma_top,
                       std::uint8_t* luma_bottom, std::uint8_t* cb, std::uint8_t* cr) {
  for (int x = 0; x < (width + 1) / 2 * 2; x += 2) {
    std::int32_t rgb[2][2][3];
    for (int row = 0; row < 2; ++row) {
      for (int column = 0; column < 2; ++column) {
        for (int colour = 0; colour < 3; ++colour) {
          std::int32_t sum = rounding_bias;
          for (int t = 0; t < 12; ++t) {
            sum += rows[2 * row + t][colour * stride + x + column] * weights[t];
          }
          rgb[row][column][colour] = clip_to_byte(sum);
        }
      }
    }
    store_yuv420_block(rgb, luma_top + x, luma_bottom + x, cb + x / 2, cr + x / 2);
  }
}

#else

using D8 = hn::Rebind<std::uint8_t, D16>;

HWY_INLINE V16 load_samples(const std::int16_t* row) { return hn::LoadU(D16(), row); }

// The sums of one vector of a plane, with pairs[t / 2] the weights of taps t and t + 1.
HWY_INLINE PairSums blend_sums(const std::int16_t* const* rows, std::size_t offset, int count,
                               const WeightPair* pairs) {
  PairSums sums;
  const auto row = [&](int t) { return load_samples(rows[t] + offset); };
  int t = 0;
  for (; t + 1 < count; t += 2) {
    sums.add(row(t), row(t + 1), pairs[t / 2]);
  }
  if (t < count) {
    sums.add(row(t), hn::Zero(D16()), pairs[t / 2]);
  }
  return sums;
}

// The same, rounded and clamped, for a symmetric 12-tap window (every row away from the top and
// bottom edges), which adds mirrored rows first and so halves the multiplies.
HWY_INLINE V16 blend_symmetric(const std::int16_t* const* rows, std::size_t offset,
                               const SymmetricWeights& w) {
  const auto row = [&](int t) { return load_samples(rows[t] + offset); };
  return symmetric_bytes(hn::Add(row(0), row(11)), hn::Add(row(1), row(10)),
                         hn::Add(row(2), row(9)), hn::Add(row(3), row(8)), hn::Add(row(4), row(7)),
                         hn::Add(row(5), row(6)), w);
}

template <bool symmetric>
void blend_planes(const std::int16_t* const* rows, std::size_t stride, int count,
                  const WeightPair* pairs, const SymmetricWeights* weights, int width,
                  std::uint8_t* planes, std::size_t plane_stride) {
  const D8 d8;
  const int n = int(hn::Lanes(d8));
  // Each vector is stored as soon as it is made: gathered into an array first, they would go
  // through the stack. Demoting saturates to 0..255, which is the clamp.
  for (int x = 0; x < width; x += n) {
    for (std::size_t c = 0; c < 3; ++c) {
      const std::size_t offset = c * stride + std::size_t(x);
      const V16 sums = [&] {
        if constexpr (symmetric) {
          return blend_symmetric(rows, offset, *weights);
        } else {
          return blend_sums(rows, offset, count, pairs).words();
        }
      }();
      hn::StoreU(hn::DemoteTo(d8, sums), d8, planes + c * plane_stride + x);
    }
  }
}

void BlendRow(const std::int16_t* const* rows, std::size_t stride, int count,
              const std::int32_t* weights, int width, std::uint8_t* planes,
              std::size_t plane_stride) {
  constexpr int max_pairs = 16;
  if (count > 2 * max_pairs) {
    throw std::invalid_argument("too many taps for the vertical pass");
  }
  if (count == 12 && symmetric_kernels_take(weights)) {
    const SymmetricWeights symmetric = symmetric_weights(weights);
    blend_planes<true>(rows, stride, count, nullptr, &symmetric, width, planes, plane_stride);
    return;
  }
  WeightPair pairs[max_pairs];
  for (int t = 0; t < count; t += 2) {
    pairs[t / 2] = pair_of(weights[t], t + 1 < count ? weights[t + 1] : 0);
  }
  blend_planes<false>(rows, stride, count, pairs, nullptr, width, planes, plane_stride);
}

void BlendPairToYuv420(const std::int16_t* const* rows, std::size_t stride,
                       const std::int32_t* weights, int width, std::uint8_t* luma_top,
                       std::uint8_t* luma_bottom, std::uint8_t* cb, std::uint8_t* cr) {
  const D16 d16;
  const int n = int(hn::Lanes(d16));
  const SymmetricWeights symmetric = symmetric_weights(weights);
  // A few vectors of both rows are blended into a small buffer first and converted after: in one
  // loop, the blend's accumulators and the conversion's constants do not fit the registers
  // together and spill.
  constexpr int chunk = 4;
  HWY_ALIGN std::int16_t blended[chunk][6][hn::MaxLanes(D16())];
  const int end = (width + 1) / 2 * 2;
  for (int x0 = 0; x0 < end; x0 += chunk * n) {
    const int vectors = std::min(chunk, (end - x0 + n - 1) / n);
    for (int v = 0; v < vectors; ++v) {
      const int x = x0 + v * n;
      HWY_UNROLL(3)
      for (std::size_t c = 0; c < 3; ++c) {
        // The two windows share ten rows; the compiler loads each once for both.
        const std::size_t offset = c * stride + std::size_t(x);
        hn::Store(blend_symmetric(rows, offset, symmetric), d16, blended[v][c]);
        hn::Store(blend_symmetric(rows + 2, offset, symmetric), d16, blended[v][3 + c]);
      }
    }
    for (int v = 0; v < vectors; ++v) {
      const int x = x0 + v * n;
      const V16 top[3] = {hn::Load(d16, blended[v][0]), hn::Load(d16, blended[v][1]),
                          hn::Load(d16, blended[v][2])};
      const V16 bottom[3] = {hn::Load(d16, blended[v][3]), hn::Load(d16, blended[v][4]),
                             hn::Load(d16, blended[v][5])};
      store_yuv420_block(top, bottom, luma_top + x, luma_bottom + x, cb + x / 2, cr + x / 2);
    }
  }
}

#endif  // HWY_TARGET == HWY_SCALAR

}  // namespace HWY_NAMESPACE
}  // namespace zovan::screen::kernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace zovan::screen::kernels {

HWY_EXPORT(BlendRow);
HWY_EXPORT(BlendPairToYuv420);

void blend_row(const std::int16_t* const* rows, std::size_t stride, int count,
               const std::int32_t* weights, int width, std::uint8_t* planes,
               std::size_t plane_stride) {
  HWY_DYNAMIC_DISPATCH(BlendRow)(rows, stride, count, weights, width, planes, plane_stride);
}

void blend_pair_to_yuv420(const std::int16_t* const* rows, std::size_t stride,
                          const std::int32_t* weights, int width, std::uint8_t* luma_top,
                          std::uint8_t* luma_bottom, std::uint8_t* cb, std::uint8_t* cr) {
  HWY_DYNAMIC_DISPATCH(BlendPairToYuv420)
  (rows, stride, weights, width, luma_top, luma_bottom, cb, cr);
}

}  // namespace zovan::screen::kernels
#endif
