// Fixed-point sums of the Lanczos kernels for every SIMD target, rounded and clamped as Pillow
// does. Included inside a per-target namespace (with `hn` naming it) by the horizontal and
// vertical kernels only.

inline constexpr std::int32_t rounding_bias = 1 << (weight_fraction_bits - 1);

#if HWY_TARGET == HWY_SCALAR

inline std::uint8_t clip_to_byte(std::int32_t sum) {
  const std::int32_t v = sum >> weight_fraction_bits;
  return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

#else

using D16 = hn::ScalableTag<std::int16_t>;
using D32 = hn::Repartition<std::int32_t, D16>;
using V16 = hn::Vec<D16>;
using V32 = hn::Vec<D32>;

inline constexpr int low_bits = 15;

// Two weights laid out for a pairwise 16-bit multiply. A weight has up to 24 significant bits, so
// it is split as w = high * 2^15 + low with low in [0, 2^15): each half fits 16 bits and the two
// products recombine exactly in 32-bit lanes.
struct WeightPair {
  V16 high;
  V16 low;
};

// Two 16-bit values in the halves of every 32-bit lane, a in the low one.
inline V16 lane_pair(std::int32_t a, std::int32_t b) {
  const hn::Repartition<std::uint32_t, D16> du32;
  return hn::BitCast(D16(), hn::Set(du32, std::uint32_t(std::uint16_t(a)) |
                                              std::uint32_t(std::uint16_t(b)) << 16));
}

inline WeightPair pair_of(std::int32_t a, std::int32_t b) {
  return {lane_pair(a >> low_bits, b >> low_bits), lane_pair(a & 0x7FFF, b & 0x7FFF)};
}

// Exact sums of a[i] * wa + b[i] * wb over several pairs of sample vectors, for every lane i.
// Inputs stay below 2^10, so each 16-bit product pair fits its 32-bit lane.
class PairSums {
 public:
  // Spelt out: the implicit constructor would not be compiled for the target.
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
    lower_high_ = hn::ReorderWidenMulAccumulate(d32_, lower, w.high, lower_high_, lower_high1_);
    lower_low_ = hn::ReorderWidenMulAccumulate(d32_, lower, w.low, lower_low_, lower_low1_);
    upper_high_ = hn::ReorderWidenMulAccumulate(d32_, upper, w.high, upper_high_, upper_high1_);
    upper_low_ = hn::ReorderWidenMulAccumulate(d32_, upper, w.low, upper_low_, upper_low1_);
  }

  // The same for weights a within 16 bits of 1 and b of 2^16, `near` their lane_pair(a - 1,
  // b - 2^16). Two interleaved samples read as one 32-bit lane are a + b * 2^16 already, so that
  // lane and one multiply-add by the rest make the exact sum, where other pairs take two.
  void add_near_unit(V16 a, V16 b, V16 near) {
    const V16 lower = hn::InterleaveLower(d16_, a, b);
    const V16 upper = hn::InterleaveUpper(d16_, a, b);
    lower_low_ = hn::Add(hn::ReorderWidenMulAccumulate(d32_, lower, near, lower_low_, lower_low1_),
                         hn::BitCast(d32_, lower));
    upper_low_ = hn::Add(hn::ReorderWidenMulAccumulate(d32_, upper, near, upper_low_, upper_low1_),
                         hn::BitCast(d32_, upper));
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
  // The sums in units of half the rounded result's, sum >> 21, from which the callers round:
  // that takes one operation a vector where adding the bias takes one a half vector.
  V32 finish(V32 high, V32 high1, V32 low, V32 low1) const {
    // Wrapping arithmetic: the true sum fits 32 bits, so the wrapped one equals it.
    const V32 h = hn::RearrangeToOddPlusEven(high, high1);
    const V32 l = hn::RearrangeToOddPlusEven(low, low1);
    return hn::ShiftRight<weight_fraction_bits - 1>(hn::Add(hn::ShiftLeft<low_bits>(h), l));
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

inline SymmetricWeights symmetric_weights(const std::int32_t* weights) {
#if HWY_TARGET <= HWY_AVX3
  return {lane_pair(weights[0] - 1, weights[1] - 65536), pair_of(weights[2], weights[3]),
          pair_of(weights[4], weights[5])};
#else
  const auto low = [&](int t) { return lane_pair(low_part(weights[t]), low_part(weights[t + 1])); };
  return {low(0), low(2), low(4), hn::Set(D16(), std::int16_t(high_part(weights[4]))),
          hn::Set(D16(), std::int16_t(high_part(weights[5])))};
#endif
}

// The rounded sums of a symmetric window clamped to 0..255, from the sums of its mirrored tap
// pairs: s0 of taps 0 and 11, s1 of taps 1 and 10, and so on.
HWY_INLINE V16 symmetric_bytes(V16 s0, V16 s1, V16 s2, V16 s3, V16 s4, V16 s5,
                               const SymmetricWeights& w) {
#if HWY_TARGET <= HWY_AVX3
  // Pairwise multiply-adds into 32-bit lanes, which AVX-512 issues as fast as 16-bit ones.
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
  // low 16 bits cannot carry into the result. Three vector instructions fewer than PairSums.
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

#endif  // HWY_TARGET == HWY_SCALAR
