#include "screen/lanczos_kernels.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "screen/lanczos_weights.h"

// Compiled once per SIMD target; HWY_DYNAMIC_DISPATCH picks the best one this CPU runs.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "screen/lanczos_kernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace zovan::screen::kernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

constexpr std::int32_t kRoundingBias = 1 << (kWeightFractionBits - 1);

#include "screen/yuv420_block-inl.h"

#if HWY_TARGET == HWY_SCALAR
#include "screen/lanczos_kernels_scalar-inl.h"
#else

using D16 = hn::ScalableTag<std::int16_t>;
using D32 = hn::Repartition<std::int32_t, D16>;
using D8 = hn::Rebind<std::uint8_t, D16>;
using V16 = hn::Vec<D16>;
using V32 = hn::Vec<D32>;

constexpr int kLowBits = 15;

// Two weights laid out for a pairwise 16-bit multiply. A weight has up to 24 significant bits, so
// it is split as w = high * 2^15 + low with low in [0, 2^15): each half fits 16 bits and the two
// products recombine exactly in 32-bit lanes.
struct WeightPair {
  V16 high;
  V16 low;
};

WeightPair pair_of(std::int32_t a, std::int32_t b) {
  const D16 d16;
  const hn::Repartition<std::uint32_t, D16> du32;
  const auto pack = [](std::int32_t lo_lane, std::int32_t hi_lane) {
    return std::uint32_t(std::uint16_t(lo_lane)) | (std::uint32_t(std::uint16_t(hi_lane)) << 16);
  };
  return {hn::BitCast(d16, hn::Set(du32, pack(a >> kLowBits, b >> kLowBits))),
          hn::BitCast(d16, hn::Set(du32, pack(a & 0x7FFF, b & 0x7FFF)))};
}

// The first pair of a symmetric window as add_near_unit takes it: wa - 1 and wb - 2^16, which
// fit 16 bits (near_unit_pair_fits).
V16 near_unit_pair(std::int32_t a, std::int32_t b) {
  const D16 d16;
  const hn::Repartition<std::uint32_t, D16> du32;
  return hn::BitCast(d16, hn::Set(du32, std::uint32_t(std::uint16_t(a - 1)) |
                                            std::uint32_t(std::uint16_t(b - 65536)) << 16));
}

// Exact sums of a[i] * wa + b[i] * wb over several pairs of sample vectors, for every lane i.
// Inputs stay below 2^10, so each 16-bit product pair fits its 32-bit lane.
class PairSums {
 public:
  PairSums()
      : lower_high_(hn::Zero(d32_)),
        lower_high1_(lower_high_),
        lower_low_(lower_high_),
        lower_low1_(lower_high_),
        upper_high_(lower_high_),
        upper_high1_(lower_high_),
        upper_low_(lower_high_),
        upper_low1_(lower_high_) {}

  void add(V16 a, V16 b, const WeightPair& w) {
    const V16 lower = hn::InterleaveLower(d16_, a, b);
    const V16 upper = hn::InterleaveUpper(d16_, a, b);
    lower_high_ = multiply_add(lower, w.high, lower_high_, lower_high1_);
    lower_low_ = multiply_add(lower, w.low, lower_low_, lower_low1_);
    upper_high_ = multiply_add(upper, w.high, upper_high_, upper_high1_);
    upper_low_ = multiply_add(upper, w.low, upper_low_, upper_low1_);
  }

  // The same for weights within 16 bits of 1 and 2^16, `near` from near_unit_pair. Two
  // interleaved samples read as one 32-bit lane are a + b * 2^16 already, so that lane and one
  // multiply-add by the rest make the exact sum, where other pairs take two multiply-adds.
  void add_near_unit(V16 a, V16 b, V16 near) {
    const V16 lower = hn::InterleaveLower(d16_, a, b);
    const V16 upper = hn::InterleaveUpper(d16_, a, b);
    lower_low_ =
        hn::Add(multiply_add(lower, near, lower_low_, lower_low1_), hn::BitCast(d32_, lower));
    upper_low_ =
        hn::Add(multiply_add(upper, near, upper_low_, upper_low1_), hn::BitCast(d32_, upper));
  }

  // The rounded sums in the lane order of `a`, (sum + bias) >> 22 as (halves + 1) >> 1.
  V16 words() const {
    const V16 halves =
        hn::ReorderDemote2To(d16_, finish(lower_high_, lower_high1_, lower_low_, lower_low1_),
                             finish(upper_high_, upper_high1_, upper_low_, upper_low1_));
    return hn::ShiftRight<1>(hn::Add(halves, hn::Set(d16_, 1)));
  }

  // The rounded sums clamped to 0..255 as Pillow's clip8 does.
  V16 bytes() const { return hn::Min(hn::Max(words(), hn::Zero(d16_)), hn::Set(d16_, 255)); }

 private:
  // The multiplies bound both passes; with VNNI the accumulate is one instruction with them.
  HWY_INLINE V32 multiply_add(V16 pairs, V16 weights, V32 sum, V32& sum1) const {
#if HWY_TARGET == HWY_AVX3_DL
    // Highway compiles this target without the AVX-512 VNNI flag, though its CPU check demands
    // the feature; hence the instruction by hand.
    (void)sum1;
    __m512i acc = sum.raw;
    asm("vpdpwssd %2, %1, %0" : "+v"(acc) : "v"(pairs.raw), "v"(weights.raw));
    return V32{acc};
#else
    return hn::ReorderWidenMulAccumulate(d32_, pairs, weights, sum, sum1);
#endif
  }

  // The sums in units of half the rounded result's, sum >> 21, from which the callers round:
  // that takes one operation a vector where adding the bias took one a half vector.
  V32 finish(V32 high, V32 high1, V32 low, V32 low1) const {
    // Wrapping arithmetic: the true sum fits 32 bits, so the wrapped one equals it.
    const V32 h = hn::RearrangeToOddPlusEven(high, high1);
    const V32 l = hn::RearrangeToOddPlusEven(low, low1);
    return hn::ShiftRight<kWeightFractionBits - 1>(hn::Add(hn::ShiftLeft<kLowBits>(h), l));
  }

  D16 d16_;
  D32 d32_;
  V32 lower_high_, lower_high1_, lower_low_, lower_low1_;
  V32 upper_high_, upper_high1_, upper_low_, upper_low1_;
};

// The weights of a symmetric 12-tap window that symmetric_kernels_take, for symmetric_bytes.
struct SymmetricWeights {
#if HWY_TARGET <= HWY_AVX3
  V16 near01;
  WeightPair w23, w45;
#else
  V16 low01, low23, low45;  // each pair's low parts, as pairwise multiply-adds take them
  V16 high4, high5;
#endif
};

SymmetricWeights symmetric_weights(const std::int32_t* weights) {
#if HWY_TARGET <= HWY_AVX3
  return {near_unit_pair(weights[0], weights[1]), pair_of(weights[2], weights[3]),
          pair_of(weights[4], weights[5])};
#else
  const D16 d16;
  const hn::Repartition<std::uint32_t, D16> du32;
  const auto low = [&](int t) { return std::uint32_t(std::uint16_t(low_part(weights[t]))); };
  const auto pair = [&](int t) {
    return hn::BitCast(d16, hn::Set(du32, low(t) | low(t + 1) << 16));
  };
  return {pair(0), pair(2), pair(4), hn::Set(d16, std::int16_t(high_part(weights[4]))),
          hn::Set(d16, std::int16_t(high_part(weights[5])))};
#endif
}

// The rounded sums of a symmetric window clamped to 0..255, from the sums of its mirrored tap
// pairs: s0 of taps 0 and 11, s1 of taps 1 and 10, and so on.
HWY_INLINE V16 symmetric_bytes(V16 s0, V16 s1, V16 s2, V16 s3, V16 s4, V16 s5,
                               const SymmetricWeights& w) {
#if HWY_TARGET <= HWY_AVX3
  // As measured fastest there: with VNNI each multiply-add accumulates in the same instruction.
  PairSums sums;
  sums.add_near_unit(s0, s1, w.near01);
  sums.add(s2, s3, w.w23);
  sums.add(s4, s5, w.w45);
  return sums.bytes();
#else
  // Each weight is 2^16 * high + low with low in 16 bits (high_part). The lows take pairwise
  // multiply-adds into 32-bit lanes; the highs are 0, 1, -2, -4 and two small ones, whose sum
  // fits 16 bits in the lanes as they are, without interleaving or widening. With S = 2^16 *
  // highs + lows, (S + 2^21) >> 22 is (highs + (lows >> 16) + 32) >> 6 exactly: the lows' own
  // low 16 bits cannot carry into the result. Three vector instructions fewer than PairSums takes
  // for 16 outputs, where both passes are bound by how many they issue.
  const D16 d16;
  const D32 d32;
  const V16 twice = hn::Add(hn::Add(s3, s3), s2);
  const V16 highs = hn::Add(hn::Sub(s1, hn::Add(twice, twice)),
                            hn::Add(hn::Mul(s4, w.high4), hn::Mul(s5, w.high5)));
  const auto lows = [&](auto interleave) {
    V32 unused = hn::Zero(d32);
    V32 sum =
        hn::ReorderWidenMulAccumulate(d32, interleave(s0, s1), w.low01, hn::Zero(d32), unused);
    sum = hn::ReorderWidenMulAccumulate(d32, interleave(s2, s3), w.low23, sum, unused);
    sum = hn::ReorderWidenMulAccumulate(d32, interleave(s4, s5), w.low45, sum, unused);
    return hn::ShiftRight<16>(hn::RearrangeToOddPlusEven(sum, unused));
  };
  const V32 lower = lows([&](V16 a, V16 b) { return hn::InterleaveLower(d16, a, b); });
  const V32 upper = lows([&](V16 a, V16 b) { return hn::InterleaveUpper(d16, a, b); });
  const V16 total = hn::Add(hn::ReorderDemote2To(d16, lower, upper), highs);
  // (total * 512 + 2^14) >> 15, which is (total + 32) >> 6, in one instruction.
  const V16 rounded = hn::MulFixedPoint15(total, hn::Set(d16, 512));
  return hn::Min(hn::Max(rounded, hn::Zero(d16)), hn::Set(d16, 255));
#endif
}

#if HWY_TARGET == HWY_AVX2
// The split of SplitEvenOdd for whole blocks of 32 pixels, returning the pixels done. Highway's
// ConcatEven and ConcatOdd cross the two 128-bit halves of a vector, which on AVX2 takes a
// lane permute after every step, and those bound the loop. Here the loads do the crossing
// instead: each vector holds pixels 16 apart in its halves, so that taking even or odd pixels
// and narrowing to 16 bits within each half leaves every plane in order. Sets `found_flat`
// where a block is of one colour.
template <bool kFindFlat>
int split_even_odd_avx2(const std::uint8_t* bgra, int width, std::int16_t* split,
                        std::size_t lane_stride, std::uint32_t* flat_blocks, bool& found_flat) {
  const auto halves = [&](int x) {
    const auto* p = reinterpret_cast<const __m128i*>(bgra + 4 * std::size_t(x));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(p)),
                                   _mm_loadu_si128(p + 4), 1);
  };
  const __m256i low_word = _mm256_set1_epi32(0xFFFF);
  const __m256i low_byte = _mm256_set1_epi16(0xFF);
  const __m256i colour = _mm256_set1_epi32(std::int32_t(kFlatColourMask));
  // The even pixels' planes and the odd ones' from two pointers stepped along, each plane a
  // multiple of the stride from one of them. The loop issues about five instructions a cycle,
  // so its count is its speed: each store's address worked out from x took 10 of 67 (a row
  // took 2 % longer).
  std::int16_t* even = split;
  std::int16_t* odd = split + 3 * lane_stride;
  std::uint32_t* flat = flat_blocks;
  int x = 0;
  for (; x + 32 <= width; x += 32, even += 16, odd += 16, flat += kFindFlat) {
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
    if constexpr (kFindFlat) {
      const std::uint32_t first_pixel =
          std::uint32_t(_mm_cvtsi128_si32(_mm256_castsi256_si128(p0)));
      const __m256i first = _mm256_set1_epi32(std::int32_t(first_pixel));
      const __m256i differ = _mm256_or_si256(
          _mm256_or_si256(_mm256_xor_si256(p0, first), _mm256_xor_si256(p1, first)),
          _mm256_or_si256(_mm256_xor_si256(p2, first), _mm256_xor_si256(p3, first)));
      const bool one_colour = _mm256_testz_si256(differ, colour);
      found_flat |= one_colour;
      *flat = one_colour ? first_pixel & kFlatColourMask : kNotFlat;
    }
  }
  return x;
}
#endif

template <bool kFindFlat>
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
  const auto colour = hn::Set(d32, kFlatColourMask);
  bool found_flat = false;
  if constexpr (kFindFlat) {
    flat_blocks[-1] = kNotFlat;
  }
  int x = 0;
#if HWY_TARGET == HWY_AVX2
  x = split_even_odd_avx2<kFindFlat>(bgra, width, split, lane_stride, flat_blocks, found_flat);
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
    if constexpr (kFindFlat) {
      // Whether the block's pixels are all of one colour, the unused byte aside.
      const auto first =
          hn::Set(d32, bgra[4 * std::size_t(x)] | std::uint32_t(bgra[4 * std::size_t(x) + 1]) << 8 |
                           std::uint32_t(bgra[4 * std::size_t(x) + 2]) << 16);
      const auto differ = hn::Or(hn::Or(hn::Xor(v0, first), hn::Xor(v1, first)),
                                 hn::Or(hn::Xor(v2, first), hn::Xor(v3, first)));
      const bool one_colour = hn::AllTrue(d32, hn::Eq(hn::And(differ, colour), hn::Zero(d32)));
      found_flat |= one_colour;
      flat_blocks[x / (4 * n)] = one_colour ? hn::GetLane(first) : kNotFlat;
    }
  }
  if constexpr (kFindFlat) {
    flat_blocks[x / (4 * n)] = flat_blocks[x / (4 * n) + 1] = kNotFlat;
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

template <bool kFlatBlocks>
void halve_row_symmetric(const std::int16_t* split, std::size_t lane_stride,
                         const std::uint32_t* flat_blocks, const std::int32_t* weights, int begin,
                         int end, std::int16_t* planes, std::size_t stride,
                         const std::uint8_t* prefetch, std::size_t prefetch_bytes) {
  const D16 d16;
  const int n = int(hn::Lanes(d16));
  // A source row still to come is fetched into L2 a few cache lines per output vector of this
  // compute-bound loop, so memory and arithmetic overlap. Fetched in one burst by the split
  // instead, most requests wait for a free miss buffer: measured 14 % slower for the whole
  // resize. Into L2 rather than L1, rows ahead fit beside the rows and planes in use; from L1 the
  // split would gain little, as the hardware fetches a row it reads in order.
  // Narrower vectors fetch the lines of source they read themselves (n / 8), so that the row
  // ahead arrives at the pace this one is read: on AVX2 with six lines (all of it in the first
  // third of the row), a cold 1920x1080 frame took 12 % longer (desktop) and 7 % (photo).
  // AVX-512 keeps the six lines with which it measured fastest.
  constexpr int kFetchLinesPerStep = HWY_TARGET <= HWY_AVX3 ? 6 : int(hn::MaxLanes(D16())) / 8;
  const std::uint8_t* fetch = prefetch;
  const std::uint8_t* fetch_end = prefetch == nullptr ? nullptr : prefetch + prefetch_bytes;
  const SymmetricWeights w = symmetric_weights(weights);
  // The weights' total takes every sample to itself (symmetric_kernels_take), so a flat vector
  // is its blocks' colour as it is: each plane picks its byte of the colour word into every
  // lane. Worked out per colour in scalar code, flat vectors took a third of this pass on a
  // desktop frame.
  const hn::Repartition<std::uint8_t, D16> du8;
  const hn::Repartition<std::uint32_t, D16> du32;
  HWY_ALIGN static constexpr auto kPickColour = [] {
    std::array<std::array<std::uint8_t, 64>, 3> pick{};
    for (int colour = 0; colour < 3; ++colour) {
      for (int i = 0; i < 64; ++i) {
        // The low byte of each 16-bit lane from the colour word's byte 2 - colour, the high 0.
        pick[colour][i] = i % 2 == 0 ? std::uint8_t(2 - colour) : std::uint8_t(0x80);
      }
    }
    return pick;
  }();
  // A vector's outputs read the split block of the same number (one block per vector) and a
  // few samples of the blocks either side. Where all three are of one colour, every sum is that
  // sample times the weights' total, and the vector needs no arithmetic.
  const std::uint32_t* block = kFlatBlocks ? flat_blocks + begin / n : nullptr;
  for (int x = begin; x < end; x += n, block += kFlatBlocks) {
    if (kFlatBlocks && block[0] != kNotFlat && block[-1] == block[0] && block[1] == block[0]) {
      const std::uint32_t flat = block[0];
      const auto word = hn::BitCast(du8, hn::Set(du32, flat));
      for (int colour = 0; colour < 3; ++colour) {
        const auto pick = hn::Load(du8, kPickColour[colour].data());
        hn::StoreU(hn::BitCast(d16, hn::TableLookupBytesOr0(word, pick)), d16,
                   planes + colour * stride + x);
      }
    } else {
      for (int colour = 0; colour < 3; ++colour) {
        // Output x weighs inputs 2x-5 .. 2x+6; tap t and tap 11-t share a weight.
        const std::int16_t* even = split + colour * lane_stride + x;
        const std::int16_t* odd = split + (3 + colour) * lane_stride + x;
        const auto e = [&](int offset) { return hn::LoadU(d16, even + offset); };
        const auto o = [&](int offset) { return hn::LoadU(d16, odd + offset); };
        const V16 sums =
            symmetric_bytes(hn::Add(o(-3), e(3)), hn::Add(e(-2), o(2)), hn::Add(o(-2), e(2)),
                            hn::Add(e(-1), o(1)), hn::Add(o(-1), e(1)), hn::Add(e(0), o(0)), w);
        hn::StoreU(sums, d16, planes + colour * stride + x);
      }
    }
    // Spelt out for all but the row's last lines: as a loop with two conditions a line, the
    // 1920x1080 resize took 1 to 2 % longer on AVX2.
    if (fetch + kFetchLinesPerStep * 64 <= fetch_end) {
      HWY_UNROLL(kFetchLinesPerStep)
      for (int line = 0; line < kFetchLinesPerStep; ++line, fetch += 64) {
        __builtin_prefetch(fetch, /*write=*/0, /*locality=*/1);  // prefetcht2 on x86: to L2
      }
    } else {
      for (; fetch < fetch_end; fetch += 64) {
        __builtin_prefetch(fetch, /*write=*/0, /*locality=*/1);
      }
    }
  }
}

void HalveRowSymmetric(const std::int16_t* split, std::size_t lane_stride,
                       const std::uint32_t* flat_blocks, const std::int32_t* weights, int begin,
                       int end, std::int16_t* planes, std::size_t stride,
                       const std::uint8_t* prefetch, std::size_t prefetch_bytes) {
  if (flat_blocks == nullptr) {
    halve_row_symmetric<false>(split, lane_stride, nullptr, weights, begin, end, planes, stride,
                               prefetch, prefetch_bytes);
  } else {
    halve_row_symmetric<true>(split, lane_stride, flat_blocks, weights, begin, end, planes, stride,
                              prefetch, prefetch_bytes);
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
HWY_INLINE void store_pixel(hn::Vec<hn::FixedTag<std::int32_t, 4>> sum, std::int16_t* planes,
                            std::size_t stride) {
  const hn::FixedTag<std::int32_t, 4> d32x4;
  sum = hn::ShiftRight<kWeightFractionBits>(sum);
  sum = hn::Min(hn::Max(sum, hn::Zero(d32x4)), hn::Set(d32x4, 255));
  alignas(16) std::int32_t bgrx[4];
  hn::Store(sum, d32x4, bgrx);
  for (int colour = 0; colour < 3; ++colour) {
    planes[colour * stride] = std::int16_t(bgrx[2 - colour]);
  }
}

void ResampleRowAny(const std::uint8_t* bgra, const int* first, const int* count,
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
      wide = hn::Add(wide, hn::Mul(samples, hn::TableLookupLanes(hn::LoadDup128(d32, k + t),
                                                                 by_pixel)));
    }
    auto sum = hn::Add(sum_of_blocks(d32, wide), hn::Set(d32x4, kRoundingBias));
    for (; t < count[x]; ++t) {
      sum = hn::Add(sum, hn::Mul(hn::PromoteTo(d32x4, hn::LoadU(d8x4, in + 4 * t)),
                                 hn::Set(d32x4, k[t])));
    }
    store_pixel(sum, planes + x, stride);
  }
}

void ResampleEdge(const std::uint8_t* window, const std::int32_t* spread, int outputs,
                  std::int16_t* planes, std::size_t stride) {
  const hn::CappedTag<std::int32_t, 16> d32;
  const hn::Rebind<std::uint8_t, decltype(d32)> d8;
  const hn::FixedTag<std::int32_t, 4> d32x4;
  constexpr int kBytes = kEdgeWindow * 4;
  static_assert(kBytes % hn::MaxLanes(d32) == 0);
  constexpr int kVectors = kBytes / int(hn::MaxLanes(d32));
  // Loaded once: the stores below may alias the bytes, so the compiler would read them again
  // for every output.
  hn::Vec<decltype(d32)> samples[kVectors];
  HWY_UNROLL(12)
  for (int v = 0; v < kVectors; ++v) {
    samples[v] = hn::PromoteTo(d32, hn::LoadU(d8, window + v * hn::MaxLanes(d32)));
  }
  for (int i = 0; i < outputs; ++i) {
    const std::int32_t* k = spread + std::size_t(i) * kBytes;
    auto wide = hn::Zero(d32);
    HWY_UNROLL(12)
    for (int v = 0; v < kVectors; ++v) {
      wide = hn::Add(wide, hn::Mul(samples[v], hn::LoadU(d32, k + v * hn::MaxLanes(d32))));
    }
    auto sum = hn::Add(sum_of_blocks(d32, wide), hn::Set(d32x4, kRoundingBias));
    store_pixel(sum, planes + i, stride);
  }
}

HWY_INLINE V16 load_samples(const std::int16_t* row) { return hn::LoadU(D16(), row); }

bool is_symmetric_twelve(int count, const std::int32_t* weights) {
  return count == 12 && symmetric_kernels_take(weights);
}

// The sums of one vector of a plane of the vertical pass, with pairs[t / 2] the weights of taps
// t and t + 1.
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

template <bool kSymmetric>
HWY_INLINE hn::Vec<D8> blend_vector(const std::int16_t* const* rows, std::size_t offset, int count,
                                    const WeightPair* pairs, const SymmetricWeights* symmetric) {
  // Demoting saturates to 0..255, which is the clamp.
  if constexpr (kSymmetric) {
    return hn::DemoteTo(D8(), blend_symmetric(rows, offset, *symmetric));
  } else {
    return hn::DemoteTo(D8(), blend_sums(rows, offset, count, pairs).words());
  }
}

// Where the vertical pass puts a row: packed RGB, or three planes `plane_stride` apart.
enum class RowLayout { packed, planar };

template <bool kSymmetric, RowLayout kLayout>
void blend_row(const std::int16_t* const* rows, std::size_t stride, int count,
               const WeightPair* pairs, const SymmetricWeights* symmetric, int width,
               std::uint8_t* out, std::size_t plane_stride) {
  const D8 d8;
  const int n = int(hn::Lanes(d8));
  const auto three = [&](std::size_t x) {
    return std::array{blend_vector<kSymmetric>(rows, x, count, pairs, symmetric),
                      blend_vector<kSymmetric>(rows, stride + x, count, pairs, symmetric),
                      blend_vector<kSymmetric>(rows, 2 * stride + x, count, pairs, symmetric)};
  };
  int x = 0;
  if constexpr (kLayout == RowLayout::planar) {
    // Each vector stored as soon as it is made: gathered into an array first, they went through
    // the stack.
    for (; x < width; x += n) {
      for (std::size_t c = 0; c < 3; ++c) {
        hn::StoreU(
            blend_vector<kSymmetric>(rows, c * stride + std::size_t(x), count, pairs, symmetric),
            d8, out + c * plane_stride + x);
      }
    }
    return;
  }
  for (; x + n <= width; x += n) {
    const auto v = three(std::size_t(x));
    hn::StoreInterleaved3(v[0], v[1], v[2], d8, out + 3 * x);
  }
  if (x < width) {
    // The last partial vector goes through a scratch buffer: the image ends right after it.
    HWY_ALIGN std::uint8_t tail[3 * hn::MaxLanes(d8)];
    const auto v = three(std::size_t(x));
    hn::StoreInterleaved3(v[0], v[1], v[2], d8, tail);
    std::memcpy(out + 3 * x, tail, 3 * std::size_t(width - x));
  }
}

template <RowLayout kLayout>
void blend_rows(const std::int16_t* const* rows, std::size_t stride, int count,
                const std::int32_t* weights, int width, std::uint8_t* out,
                std::size_t plane_stride) {
  constexpr int kMaxPairs = 16;
  if (count > 2 * kMaxPairs) {
    throw std::invalid_argument("too many taps for the vertical pass");
  }
  WeightPair pairs[kMaxPairs];
  for (int t = 0; t < count; t += 2) {
    pairs[t / 2] = pair_of(weights[t], t + 1 < count ? weights[t + 1] : 0);
  }
  if (is_symmetric_twelve(count, weights)) {
    const SymmetricWeights symmetric = symmetric_weights(weights);
    blend_row<true, kLayout>(rows, stride, count, pairs, &symmetric, width, out, plane_stride);
  } else {
    blend_row<false, kLayout>(rows, stride, count, pairs, nullptr, width, out, plane_stride);
  }
}

void BlendRowsToRgb(const std::int16_t* const* rows, std::size_t stride, int count,
                    const std::int32_t* weights, int width, std::uint8_t* rgb) {
  blend_rows<RowLayout::packed>(rows, stride, count, weights, width, rgb, 0);
}

void BlendRowsToPlanes(const std::int16_t* const* rows, std::size_t stride, int count,
                       const std::int32_t* weights, int width, std::uint8_t* planes,
                       std::size_t plane_stride) {
  blend_rows<RowLayout::planar>(rows, stride, count, weights, width, planes, plane_stride);
}

void BlendPairToYuv420(const std::int16_t* const* rows, std::size_t stride,
                       const std::int32_t* weights, int width, std::uint8_t* luma_top,
                       std::uint8_t* luma_bottom, std::uint8_t* cb, std::uint8_t* cr) {
  const D16 d16;
  const int n = int(hn::Lanes(d16));
  const SymmetricWeights symmetric = symmetric_weights(weights);
  // A few vectors of both rows are blended into a small buffer first and converted after: in one
  // loop, the blend's accumulators and the conversion's constants did not fit the registers
  // together and spilled; so, a row pair took 4 to 8 % longer on AVX2.
  constexpr int kChunk = 4;
  HWY_ALIGN std::int16_t blended[kChunk][6][hn::MaxLanes(D16())];
  const int end = (width + 1) / 2 * 2;
  for (int x0 = 0; x0 < end; x0 += kChunk * n) {
    const int vectors = std::min(kChunk, (end - x0 + n - 1) / n);
    for (int v = 0; v < vectors; ++v) {
      const int x = x0 + v * n;
      // Unrolled, the 1920x1080 frame took 1 to 4 % less time on AVX2 (the horizontal pass's
      // colour loop unrolled took longer).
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

bool symmetric_kernels_take(const std::int32_t* weights) {
  std::int64_t total = 0;
  for (int t = 0; t < 6; ++t) {
    if (weights[t] != weights[11 - t]) {
      return false;
    }
    total += 2 * std::int64_t(weights[t]);
  }
  // Sample s sums to s * total + bias, linear in s, so s = 0 and s = 255 tell whether every
  // sample rounds to itself; the bias alone rounds to 0.
  const std::int64_t top = 255 * total + (std::int64_t(1) << (kWeightFractionBits - 1));
  // Pair sums reach 510. The 16-bit total of the highs and the lows' sum >> 16, rounded, stays
  // within 16 bits where the highs outside the fixed four stay small.
  std::int64_t lows = 0;
  for (int t = 0; t < 6; ++t) {
    lows += std::abs(low_part(weights[t]));
  }
  const std::int64_t reach =
      510 * (7 + std::int64_t(std::abs(high_part(weights[4]))) + std::abs(high_part(weights[5]))) +
      (510 * lows >> 16) + 64;
  return near_unit_pair_fits(weights[0], weights[1]) && high_part(weights[0]) == 0 &&
         high_part(weights[1]) == 1 && high_part(weights[2]) == -2 && high_part(weights[3]) == -4 &&
         reach <= 32767 && top >= (std::int64_t(255) << kWeightFractionBits) &&
         top < (std::int64_t(256) << kWeightFractionBits);
}

HWY_EXPORT(SplitEvenOdd);
HWY_EXPORT(HalveRowSymmetric);
HWY_EXPORT(ResampleRowAny);
HWY_EXPORT(ResampleEdge);
HWY_EXPORT(BlendRowsToRgb);
HWY_EXPORT(BlendRowsToPlanes);
HWY_EXPORT(BlendPairToYuv420);

bool split_even_odd(const std::uint8_t* bgra, int width, std::int16_t* split,
                    std::size_t lane_stride, std::uint32_t* flat_blocks) {
  return HWY_DYNAMIC_DISPATCH(SplitEvenOdd)(bgra, width, split, lane_stride, flat_blocks);
}

void halve_row_symmetric(const std::int16_t* split, std::size_t lane_stride,
                         const std::uint32_t* flat_blocks, const std::int32_t* weights, int begin,
                         int end, std::int16_t* planes, std::size_t stride,
                         const std::uint8_t* prefetch, std::size_t prefetch_bytes) {
  HWY_DYNAMIC_DISPATCH(HalveRowSymmetric)
  (split, lane_stride, flat_blocks, weights, begin, end, planes, stride, prefetch,
   prefetch_bytes);
}

void resample_row_any(const std::uint8_t* bgra, const int* first, const int* count,
                      const std::int32_t* weights, int taps, int begin, int end,
                      std::int16_t* planes, std::size_t stride) {
  HWY_DYNAMIC_DISPATCH(ResampleRowAny)
  (bgra, first, count, weights, taps, begin, end, planes, stride);
}

void resample_edge(const std::uint8_t* window, const std::int32_t* spread, int outputs,
                   std::int16_t* planes, std::size_t stride) {
  HWY_DYNAMIC_DISPATCH(ResampleEdge)(window, spread, outputs, planes, stride);
}

void blend_rows_to_rgb(const std::int16_t* const* rows, std::size_t stride, int count,
                       const std::int32_t* weights, int width, std::uint8_t* rgb) {
  HWY_DYNAMIC_DISPATCH(BlendRowsToRgb)(rows, stride, count, weights, width, rgb);
}

void blend_rows_to_planes(const std::int16_t* const* rows, std::size_t stride, int count,
                          const std::int32_t* weights, int width, std::uint8_t* planes,
                          std::size_t plane_stride) {
  HWY_DYNAMIC_DISPATCH(BlendRowsToPlanes)
  (rows, stride, count, weights, width, planes, plane_stride);
}

void blend_pair_to_yuv420(const std::int16_t* const* rows, std::size_t stride,
                          const std::int32_t* weights, int width, std::uint8_t* luma_top,
                          std::uint8_t* luma_bottom, std::uint8_t* cb, std::uint8_t* cr) {
  HWY_DYNAMIC_DISPATCH(BlendPairToYuv420)
  (rows, stride, weights, width, luma_top, luma_bottom, cb, cr);
}

}  // namespace zovan::screen::kernels
#endif
