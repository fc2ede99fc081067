#include "screen/horizontal_kernels.h"

#include <array>

#include "screen/lanczos_weights.h"
#include "screen/prefetch.h"
#include "screen/split_kernels.h"

// Compiled once per SIMD target; HWY_DYNAMIC_DISPATCH picks the best one this CPU runs.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "screen/horizontal_kernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace zovan::screen::kernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#include "screen/lanczos_sums-inl.h"

#if HWY_TARGET == HWY_SCALAR

void HalveRow(const std::int16_t* split, std::size_t lane_stride,
              const std::uint32_t* /*flat_blocks*/, const std::int32_t* weights, int begin, int end,
              std::int16_t* planes, std::size_t stride, const std::uint8_t* /*prefetch*/,
              std::size_t /*prefetch_bytes*/) {
  for (int colour = 0; colour < 3; ++colour) {
    const std::int16_t* even = split + colour * lane_stride;
    const std::int16_t* odd = split + (3 + colour) * lane_stride;
    for (int x = begin; x < end; ++x) {
      std::int32_t sum = rounding_bias;
      for (int t = 0; t < 12; ++t) {
        const int in = 2 * x - 5 + t;
        sum += (in & 1 ? odd : even)[in / 2] * weights[t];
      }
      planes[colour * stride + x] = clip_to_byte(sum);
    }
  }
}

void ResampleAny(const std::uint8_t* bgra, const int* first, const int* count,
                 const std::int32_t* weights, int taps, int begin, int end, std::int16_t* planes,
                 std::size_t stride) {
  for (int x = begin; x < end; ++x) {
    const std::int32_t* k = weights + std::size_t(x) * taps;
    for (int colour = 0; colour < 3; ++colour) {
      std::int32_t sum = rounding_bias;
      for (int t = 0; t < count[x]; ++t) {
        sum += bgra[4 * (first[x] + t) + 2 - colour] * k[t];
      }
      planes[colour * stride + x] = clip_to_byte(sum);
    }
  }
}

void ResampleEdge(const std::uint8_t* window, const std::int32_t* spread, int outputs,
                  std::int16_t* planes, std::size_t stride) {
  for (int i = 0; i < outputs; ++i) {
    const std::int32_t* k = spread + std::size_t(i) * edge_window * 4;
    for (int colour = 0; colour < 3; ++colour) {
      std::int32_t sum = rounding_bias;
      for (int t = 0; t < edge_window; ++t) {
        sum += window[4 * t + 2 - colour] * k[4 * t + 2 - colour];
      }
      planes[colour * stride + i] = clip_to_byte(sum);
    }
  }
}

#else

// Lane bytes that pick, for each colour, its byte of a flat block's colour word into the low
// byte of every 16-bit lane (the high byte 0).
HWY_ALIGN constexpr auto pick_colour = [] {
  std::array<std::array<std::uint8_t, 64>, 3> pick{};
  for (int colour = 0; colour < 3; ++colour) {
    for (int i = 0; i < 64; ++i) {
      pick[colour][i] = i % 2 == 0 ? std::uint8_t(2 - colour) : std::uint8_t(0x80);
    }
  }
  return pick;
}();

// A vector of outputs whose inputs are all of colour `flat`: the weights' total takes every
// sample to itself (symmetric_kernels_take), so each plane is its byte of the colour word.
HWY_INLINE void store_flat_vector(std::uint32_t flat, std::int16_t* planes, std::size_t stride) {
  const D16 d16;
  const hn::Repartition<std::uint8_t, D16> du8;
  const auto word = hn::BitCast(du8, hn::Set(hn::Repartition<std::uint32_t, D16>(), flat));
  for (int colour = 0; colour < 3; ++colour) {
    const auto pick = hn::Load(du8, pick_colour[colour].data());
    hn::StoreU(hn::BitCast(d16, hn::TableLookupBytesOr0(word, pick)), d16,
               planes + colour * stride);
  }
}

// A vector of outputs from x on. Output x weighs inputs 2x-5 .. 2x+6; taps t and 11-t share a
// weight, so mirrored samples are added first.
HWY_INLINE void store_halved_vector(const std::int16_t* split, std::size_t lane_stride,
                                    const SymmetricWeights& w, std::int16_t* planes,
                                    std::size_t stride) {
  const D16 d16;
  for (int colour = 0; colour < 3; ++colour) {
    const std::int16_t* even = split + colour * lane_stride;
    const std::int16_t* odd = split + (3 + colour) * lane_stride;
    const auto e = [&](int offset) { return hn::LoadU(d16, even + offset); };
    const auto o = [&](int offset) { return hn::LoadU(d16, odd + offset); };
    const V16 sums =
        symmetric_bytes(hn::Add(o(-3), e(3)), hn::Add(e(-2), o(2)), hn::Add(o(-2), e(2)),
                        hn::Add(e(-1), o(1)), hn::Add(o(-1), e(1)), hn::Add(e(0), o(0)), w);
    hn::StoreU(sums, d16, planes + colour * stride);
  }
}

// The next lines of the row to fetch: narrower vectors fetch as many as they read of this row
// (n / 8), so that row arrives at the pace this one is read; AVX-512 fetches six. Spelt out but
// for the row's last lines: a loop testing two conditions a line costs this loop's issue slots.
HWY_INLINE void prefetch_lines(const std::uint8_t*& fetch, const std::uint8_t* fetch_end) {
  constexpr int lines = HWY_TARGET <= HWY_AVX3 ? 6 : int(hn::MaxLanes(D16())) / 8;
  if (fetch + lines * 64 <= fetch_end) {
    HWY_UNROLL(lines)
    for (int line = 0; line < lines; ++line, fetch += 64) {
      prefetch_to_l2(fetch);
    }
  } else {
    for (; fetch < fetch_end; fetch += 64) {
      prefetch_to_l2(fetch);
    }
  }
}

template <bool flat_blocks_given>
void halve_row(const std::int16_t* split, std::size_t lane_stride, const std::uint32_t* flat_blocks,
               const std::int32_t* weights, int begin, int end, std::int16_t* planes,
               std::size_t stride, const std::uint8_t* prefetch, std::size_t prefetch_bytes) {
  const int n = int(hn::Lanes(D16()));
  // A source row still to come is fetched a few lines per output vector of this compute-bound
  // loop, so memory and arithmetic overlap; in one burst, most requests would wait for a free
  // miss buffer. The hardware fetches the row being read in order by itself.
  const std::uint8_t* fetch = prefetch;
  const std::uint8_t* fetch_end = prefetch == nullptr ? nullptr : prefetch + prefetch_bytes;
  const SymmetricWeights w = symmetric_weights(weights);
  // A vector's outputs read split_even_odd's block of the same number (one block per vector) and a
  // few samples of the blocks either side; where all three are of one colour, no arithmetic.
  const std::uint32_t* block = flat_blocks_given ? flat_blocks + begin / n : nullptr;
  for (int x = begin; x < end; x += n, block += flat_blocks_given) {
    if (flat_blocks_given && block[0] != not_flat && block[-1] == block[0] &&
        block[1] == block[0]) {
      store_flat_vector(block[0], planes + x, stride);
    } else {
      store_halved_vector(split + x, lane_stride, w, planes + x, stride);
    }
    prefetch_lines(fetch, fetch_end);
  }
}

void HalveRow(const std::int16_t* split, std::size_t lane_stride, const std::uint32_t* flat_blocks,
              const std::int32_t* weights, int begin, int end, std::int16_t* planes,
              std::size_t stride, const std::uint8_t* prefetch, std::size_t prefetch_bytes) {
  if (flat_blocks == nullptr) {
    halve_row<false>(split, lane_stride, nullptr, weights, begin, end, planes, stride, prefetch,
                     prefetch_bytes);
  } else {
    halve_row<true>(split, lane_stride, flat_blocks, weights, begin, end, planes, stride, prefetch,
                    prefetch_bytes);
  }
}

// The sum of each of the four lanes of every 128-bit block.
template <class D, class V>
HWY_INLINE auto sum_of_blocks(D d, V v) {
  if constexpr (hn::MaxLanes(d) > 4) {
    const hn::Half<D> dh;
    return sum_of_blocks(dh, hn::Add(hn::LowerHalf(dh, v), hn::UpperHalf(dh, v)));
  } else {
    return v;
  }
}

// One pixel's sums with the rounding bias (blue, green, red and unused lanes) rounded, clamped
// and stored to its three planes.
HWY_INLINE void store_pixel(hn::Vec<hn::FixedTag<std::int32_t, 4> > sum, std::int16_t* planes,
                            std::size_t stride) {
  const hn::FixedTag<std::int32_t, 4> d32x4;
  sum = hn::ShiftRight<weight_fraction_bits>(sum);
  sum = hn::Min(hn::Max(sum, hn::Zero(d32x4)), hn::Set(d32x4, 255));
  alignas(16) std::int32_t bgrx[4];
  hn::Store(sum, d32x4, bgrx);
  for (int colour = 0; colour < 3; ++colour) {
    planes[colour * stride] = std::int16_t(bgrx[2 - colour]);
  }
}

void ResampleAny(const std::uint8_t* bgra, const int* first, const int* count,
                 const std::int32_t* weights, int taps, int begin, int end, std::int16_t* planes,
                 std::size_t stride) {
  // A vector holds the four samples of one or more pixels, each pixel's lanes multiplied by its
  // tap's weight; the blocks are added up at the end. Taps beyond the last whole vector go one
  // pixel at a time.
  const hn::CappedTag<std::int32_t, 16> d32;
  const hn::Rebind<std::uint8_t, decltype(d32)> d8;
  const hn::FixedTag<std::int32_t, 4> d32x4;
  const hn::FixedTag<std::uint8_t, 4> d8x4;
  const int pixels = int(hn::Lanes(d32)) / 4;
  HWY_ALIGN std::int32_t pixel_of_lane[hn::MaxLanes(d32)];
  for (int i = 0; i < int(hn::Lanes(d32)); ++i) {
    pixel_of_lane[i] = i / 4;
  }
  const auto by_pixel = hn::SetTableIndices(d32, pixel_of_lane);
  for (int x = begin; x < end; ++x) {
    const std::uint8_t* in = bgra + 4 * first[x];
    const std::int32_t* k = weights + std::size_t(x) * taps;
    auto wide = hn::Zero(d32);
    int t = 0;
    for (; t + pixels <= count[x]; t += pixels) {
      const auto samples = hn::PromoteTo(d32, hn::LoadU(d8, in + 4 * t));
      wide = hn::Add(wide,
                     hn::Mul(samples, hn::TableLookupLanes(hn::LoadDup128(d32, k + t), by_pixel)));
    }
    auto sum = hn::Add(sum_of_blocks(d32, wide), hn::Set(d32x4, rounding_bias));
    for (; t < count[x]; ++t) {
      sum = hn::Add(
          sum, hn::Mul(hn::PromoteTo(d32x4, hn::LoadU(d8x4, in + 4 * t)), hn::Set(d32x4, k[t])));
    }
    store_pixel(sum, planes + x, stride);
  }
}

void ResampleEdge(const std::uint8_t* window, const std::int32_t* spread, int outputs,
                  std::int16_t* planes, std::size_t stride) {
  const hn::CappedTag<std::int32_t, 16> d32;
  const hn::Rebind<std::uint8_t, decltype(d32)> d8;
  const hn::FixedTag<std::int32_t, 4> d32x4;
  constexpr int bytes = edge_window * 4;
  static_assert(bytes % hn::MaxLanes(d32) == 0);
  constexpr int vectors = bytes / int(hn::MaxLanes(d32));
  // Loaded once: the stores below may alias the bytes, so the compiler would read them again
  // for every output.
  hn::Vec<decltype(d32)> samples[vectors];
  HWY_UNROLL(12)
  for (int v = 0; v < vectors; ++v) {
    samples[v] = hn::PromoteTo(d32, hn::LoadU(d8, window + v * hn::MaxLanes(d32)));
  }
  for (int i = 0; i < outputs; ++i) {
    const std::int32_t* k = spread + std::size_t(i) * bytes;
    auto wide = hn::Zero(d32);
    HWY_UNROLL(12)
    for (int v = 0; v < vectors; ++v) {
      wide = hn::Add(wide, hn::Mul(samples[v], hn::LoadU(d32, k + v * hn::MaxLanes(d32))));
    }
    auto sum = hn::Add(sum_of_blocks(d32, wide), hn::Set(d32x4, rounding_bias));
    store_pixel(sum, planes + i, stride);
  }
}

#endif  // HWY_TARGET == HWY_SCALAR

}  // namespace HWY_NAMESPACE
}  // namespace zovan::screen::kernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace zovan::screen::kernels {

HWY_EXPORT(HalveRow);
HWY_EXPORT(ResampleAny);
HWY_EXPORT(ResampleEdge);

void halve_row(const std::int16_t* split, std::size_t lane_stride, const std::uint32_t* flat_blocks,
               const std::int32_t* weights, int begin, int end, std::int16_t* planes,
               std::size_t stride, const std::uint8_t* prefetch, std::size_t prefetch_bytes) {
  HWY_DYNAMIC_DISPATCH(HalveRow)
  (split, lane_stride, flat_blocks, weights, begin, end, planes, stride, prefetch, prefetch_bytes);
}

void resample_any(const std::uint8_t* bgra, const int* first, const int* count,
                  const std::int32_t* weights, int taps, int begin, int end, std::int16_t* planes,
                  std::size_t stride) {
  HWY_DYNAMIC_DISPATCH(ResampleAny)(bgra, first, count, weights, taps, begin, end, planes, stride);
}

void resample_edge(const std::uint8_t* window, const std::int32_t* spread, int outputs,
                   std::int16_t* planes, std::size_t stride) {
  HWY_DYNAMIC_DISPATCH(ResampleEdge)(window, spread, outputs, planes, stride);
}

}  // namespace zovan::screen::kernels
#endif
