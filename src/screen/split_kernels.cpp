#include "screen/split_kernels.h"

#include "screen/lanczos_kernels.h"

// Compiled once per SIMD target; HWY_DYNAMIC_DISPATCH picks the best one this CPU runs.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "screen/split_kernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace zovan::screen::kernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_SCALAR

bool SplitEvenOdd(const std::uint8_t* bgra, int width, std::int16_t* split, std::size_t lane_stride,
                  std::uint32_t* /*flat_blocks*/) {
  for (int x = 0; x < width; ++x) {
    const int half = (x & 1) * 3;
    for (int colour = 0; colour < 3; ++colour) {
      split[(half + colour) * lane_stride + x / 2] = bgra[4 * x + 2 - colour];
    }
  }
  return false;  // this target does not look for blocks of one colour
}

#else

#if HWY_TARGET == HWY_AVX2
// split_even_odd for whole blocks of 32 pixels, returning the pixels done. Highway's
// ConcatEven and ConcatOdd cross the two 128-bit halves of a vector, which on AVX2 takes a
// lane permute after every step, and those bound the loop. Here the loads do the crossing
// instead: each vector holds pixels 16 apart in its halves, so that taking even or odd pixels
// and narrowing to 16 bits within each half leaves every plane in order. Sets `found_flat`
// where a block is of one colour.
template <bool find_flat>
int split_even_odd_avx2(const std::uint8_t* bgra, int width, std::int16_t* split,
                        std::size_t lane_stride, std::uint32_t* flat_blocks, bool& found_flat) {
  const auto halves = [&](int x) {
    const auto* p = reinterpret_cast<const __m128i*>(bgra + 4 * std::size_t(x));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(p)),
                                   _mm_loadu_si128(p + 4), 1);
  };
  const __m256i low_word = _mm256_set1_epi32(0xFFFF);
  const __m256i low_byte = _mm256_set1_epi16(0xFF);
  const __m256i colour = _mm256_set1_epi32(std::int32_t(flat_colour_mask));
  // The even pixels' planes and the odd ones' from two pointers stepped along, each plane a
  // multiple of the stride from one of them: the loop is bound by the instructions it issues,
  // and working out each store's address from x would add a seventh.
  std::int16_t* even = split;
  std::int16_t* odd = split + 3 * lane_stride;
  std::uint32_t* flat = flat_blocks;
  int x = 0;
  for (; x + 32 <= width; x += 32, even += 16, odd += 16, flat += find_flat) {
    // Pixels x + 4k .. x + 4k + 3 in the low halves, 16 further on in the high ones.
    const __m256i p0 = halves(x), p1 = halves(x + 4), p2 = halves(x + 8), p3 = halves(x + 12);
    const auto store = [&](int plane, __m256i v) {
      std::int16_t* base = plane < 3 ? even : odd;
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(base + (plane % 3) * lane_stride), v);
    };
    for (int parity = 0; parity < 2; ++parity) {
      // Every other pixel of four in a row, per half: x + parity, x + parity + 2, ... in order.
      const auto every_other = [parity](__m256i u, __m256i v) {
        const __m256 pu = _mm256_castsi256_ps(u), pv = _mm256_castsi256_ps(v);
        return _mm256_castps_si256(parity ? _mm256_shuffle_ps(pu, pv, 0xDD)
                                          : _mm256_shuffle_ps(pu, pv, 0x88));
      };
      const __m256i a = every_other(p0, p1);
      const __m256i b = every_other(p2, p3);
      // Blue | green << 8, then red, as 16-bit lanes.
      const __m256i blue_green =
          _mm256_packus_epi32(_mm256_and_si256(a, low_word), _mm256_and_si256(b, low_word));
      const __m256i red = _mm256_and_si256(
          _mm256_packus_epi32(_mm256_srli_epi32(a, 16), _mm256_srli_epi32(b, 16)), low_byte);
      store(3 * parity + 0, red);
      store(3 * parity + 1, _mm256_srli_epi16(blue_green, 8));
      store(3 * parity + 2, _mm256_and_si256(blue_green, low_byte));
    }
    if constexpr (find_flat) {
      const std::uint32_t first_pixel =
          std::uint32_t(_mm_cvtsi128_si32(_mm256_castsi256_si128(p0)));
      const __m256i first = _mm256_set1_epi32(std::int32_t(first_pixel));
      const __m256i differ = _mm256_or_si256(
          _mm256_or_si256(_mm256_xor_si256(p0, first), _mm256_xor_si256(p1, first)),
          _mm256_or_si256(_mm256_xor_si256(p2, first), _mm256_xor_si256(p3, first)));
      const bool one_colour = _mm256_testz_si256(differ, colour);
      found_flat |= one_colour;
      *flat = one_colour ? first_pixel & flat_colour_mask : not_flat;
    }
  }
  return x;
}
#endif

template <bool find_flat>
bool split_even_odd(const std::uint8_t* bgra, int width, std::int16_t* split,
                    std::size_t lane_stride, std::uint32_t* flat_blocks) {
  const hn::ScalableTag<std::uint32_t> d32;
  const hn::Repartition<std::uint16_t, decltype(d32)> du16;
  const hn::Repartition<std::int16_t, decltype(d32)> di16;
  const int n = int(hn::Lanes(d32));
  const auto load = [&](int x) {
    return hn::LoadU(d32, reinterpret_cast<const std::uint32_t*>(bgra + 4 * std::size_t(x)));
  };
  const auto store = [&](int plane, int x, hn::Vec<decltype(du16)> v) {
    hn::StoreU(hn::BitCast(di16, v), di16, split + plane * lane_stride + std::size_t(x / 2));
  };
  const auto colour = hn::Set(d32, flat_colour_mask);
  bool found_flat = false;
  if constexpr (find_flat) {
    flat_blocks[-1] = not_flat;
  }
  int x = 0;
#if HWY_TARGET == HWY_AVX2
  x = split_even_odd_avx2<find_flat>(bgra, width, split, lane_stride, flat_blocks, found_flat);
#endif
  for (; x + 4 * n <= width; x += 4 * n) {
    // Pixels as 32-bit lanes, then as two 16-bit halves: blue | green << 8, red | unused << 8.
    const auto v0 = load(x), v1 = load(x + n), v2 = load(x + 2 * n), v3 = load(x + 3 * n);
    for (int parity = 0; parity < 2; ++parity) {
      const auto low = parity ? hn::ConcatOdd(d32, v1, v0) : hn::ConcatEven(d32, v1, v0);
      const auto high = parity ? hn::ConcatOdd(d32, v3, v2) : hn::ConcatEven(d32, v3, v2);
      const auto blue_green = hn::ConcatEven(du16, hn::BitCast(du16, high), hn::BitCast(du16, low));
      const auto red = hn::ConcatOdd(du16, hn::BitCast(du16, high), hn::BitCast(du16, low));
      const auto byte = hn::Set(du16, 0xFF);
      store(3 * parity + 0, x, hn::And(red, byte));
      store(3 * parity + 1, x, hn::ShiftRight<8>(blue_green));
      store(3 * parity + 2, x, hn::And(blue_green, byte));
    }
    if constexpr (find_flat) {
      // Whether the block's pixels are all of one colour, the unused byte aside.
      const auto first =
          hn::Set(d32, bgra[4 * std::size_t(x)] | std::uint32_t(bgra[4 * std::size_t(x) + 1]) << 8 |
                           std::uint32_t(bgra[4 * std::size_t(x) + 2]) << 16);
      const auto differ = hn::Or(hn::Or(hn::Xor(v0, first), hn::Xor(v1, first)),
                                 hn::Or(hn::Xor(v2, first), hn::Xor(v3, first)));
      const bool one_colour = hn::AllTrue(d32, hn::Eq(hn::And(differ, colour), hn::Zero(d32)));
      found_flat |= one_colour;
      flat_blocks[x / (4 * n)] = one_colour ? hn::GetLane(first) : not_flat;
    }
  }
  if constexpr (find_flat) {
    flat_blocks[x / (4 * n)] = flat_blocks[x / (4 * n) + 1] = not_flat;
  }
  for (; x < width; ++x) {
    const int half = (x & 1) * 3;
    for (int colour = 0; colour < 3; ++colour) {
      split[(half + colour) * lane_stride + x / 2] = bgra[4 * x + 2 - colour];
    }
  }
  return found_flat;
}

bool SplitEvenOdd(const std::uint8_t* bgra, int width, std::int16_t* split, std::size_t lane_stride,
                  std::uint32_t* flat_blocks) {
  return flat_blocks == nullptr
             ? split_even_odd<false>(bgra, width, split, lane_stride, nullptr)
             : split_even_odd<true>(bgra, width, split, lane_stride, flat_blocks);
}

#endif  // HWY_TARGET == HWY_SCALAR

}  // namespace HWY_NAMESPACE
}  // namespace zovan::screen::kernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace zovan::screen::kernels {

HWY_EXPORT(SplitEvenOdd);

bool split_even_odd(const std::uint8_t* bgra, int width, std::int16_t* split,
                    std::size_t lane_stride, std::uint32_t* flat_blocks) {
  return HWY_DYNAMIC_DISPATCH(SplitEvenOdd)(bgra, width, split, lane_stride, flat_blocks);
}

}  // namespace zovan::screen::kernels
#endif
