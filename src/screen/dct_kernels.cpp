#include "screen/dct_kernels.h"

#include <stdexcept>
#include <string>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "screen/dct_kernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace zovan::screen::kernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The transform's fixed point: constants of 13 fraction bits, and 2 bits kept between passes.
constexpr int const_bits = 13;
constexpr int pass1_bits = 2;
constexpr std::int32_t fix0298 = 2446;   // 0.298631336
constexpr std::int32_t fix0390 = 3196;   // 0.390180644
constexpr std::int32_t fix0541 = 4433;   // 0.541196100
constexpr std::int32_t fix0765 = 6270;   // 0.765366865
constexpr std::int32_t fix0899 = 7373;   // 0.899976223
constexpr std::int32_t fix1175 = 9633;   // 1.175875602
constexpr std::int32_t fix1501 = 12299;  // 1.501321110
constexpr std::int32_t fix1847 = 15137;  // 1.847759065
constexpr std::int32_t fix1961 = 16069;  // 1.961570560
constexpr std::int32_t fix2053 = 16819;  // 2.053119869
constexpr std::int32_t fix2562 = 20995;  // 2.562915447
constexpr std::int32_t fix3072 = 25172;  // 3.072711026

#if HWY_TARGET == HWY_SCALAR

std::int32_t descale(std::int32_t x, int bits) { return (x + (1 << (bits - 1))) >> bits; }

// One line of eight samples in place; pass 1 on rows, pass 2 on columns.
void transform_line(std::int32_t* d, std::size_t step, bool first_pass) {
  const auto at = [&](int i) -> std::int32_t& { return d[i * step]; };
  const std::int32_t tmp0 = at(0) + at(7), tmp7 = at(0) - at(7);
  const std::int32_t tmp1 = at(1) + at(6), tmp6 = at(1) - at(6);
  const std::int32_t tmp2 = at(2) + at(5), tmp5 = at(2) - at(5);
  const std::int32_t tmp3 = at(3) + at(4), tmp4 = at(3) - at(4);
  const std::int32_t tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3;
  const std::int32_t tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
  const int bits = first_pass ? const_bits - pass1_bits : const_bits + pass1_bits;
  at(0) = first_pass ? (tmp10 + tmp11) * (1 << pass1_bits) : descale(tmp10 + tmp11, pass1_bits);
  at(4) = first_pass ? (tmp10 - tmp11) * (1 << pass1_bits) : descale(tmp10 - tmp11, pass1_bits);
  const std::int32_t z1 = (tmp12 + tmp13) * fix0541;
  at(2) = descale(z1 + tmp13 * fix0765, bits);
  at(6) = descale(z1 - tmp12 * fix1847, bits);
  const std::int32_t z5 = (tmp4 + tmp5 + tmp6 + tmp7) * fix1175;
  const std::int32_t o1 = -(tmp4 + tmp7) * fix0899;
  const std::int32_t o2 = -(tmp5 + tmp6) * fix2562;
  const std::int32_t o3 = z5 - (tmp4 + tmp6) * fix1961;
  const std::int32_t o4 = z5 - (tmp5 + tmp7) * fix0390;
  at(7) = descale(tmp4 * fix0298 + o1 + o3, bits);
  at(5) = descale(tmp5 * fix2053 + o2 + o4, bits);
  at(3) = descale(tmp6 * fix3072 + o2 + o3, bits);
  at(1) = descale(tmp7 * fix1501 + o1 + o4, bits);
}

void TransformBlocks(const std::uint8_t* const* rows, int count, const QuantDivisors& divisors,
                     std::int16_t* coefficients) {
  for (int b = 0; b < count; ++b) {
    std::int32_t block[64];
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) {
        block[r * 8 + c] = std::int32_t(rows[r][8 * b + c]) - 128;
      }
      transform_line(block + r * 8, 1, true);
    }
    for (int c = 0; c < 8; ++c) {
      transform_line(block + c, 8, false);
    }
    for (int i = 0; i < 64; ++i) {
      const std::int32_t x = block[i];
      const std::uint32_t n = (std::uint32_t(x < 0 ? -x : x) + divisors.rounding[i] + 1) >> 1;
      const std::uint32_t q = (((n * divisors.reciprocal[i]) >> 16) * divisors.scale[i]) >> 16;
      coefficients[64 * b + i] = std::int16_t(x < 0 ? -std::int32_t(q) : std::int32_t(q));
    }
  }
}

#else

// Vectors of 16-bit lanes, each 128-bit block one line of eight samples of its own 8x8 block.
template <class D>
struct Lines {
  hn::Vec<D> v[8];
};

// Transposes each 128-bit block's 8x8 of 16-bit lanes: lane j of v[i] swaps with lane i of v[j].
template <class D>
HWY_INLINE void transpose(D d, Lines<D>& x) {
  const hn::RepartitionToWide<D> d32;
  const hn::RepartitionToWide<decltype(d32)> d64;
  const auto zip32 = [&](bool upper, auto a, auto b) {
    return upper ? hn::InterleaveUpper(d32, hn::BitCast(d32, a), hn::BitCast(d32, b))
                 : hn::InterleaveLower(d32, hn::BitCast(d32, a), hn::BitCast(d32, b));
  };
  const auto zip64 = [&](bool upper, auto a, auto b) {
    return hn::BitCast(d, upper
                              ? hn::InterleaveUpper(d64, hn::BitCast(d64, a), hn::BitCast(d64, b))
                              : hn::InterleaveLower(d64, hn::BitCast(d64, a), hn::BitCast(d64, b)));
  };
  hn::Vec<D> t[8];
  for (int i = 0; i < 4; ++i) {
    t[2 * i] = hn::InterleaveLower(d, x.v[2 * i], x.v[2 * i + 1]);
    t[2 * i + 1] = hn::InterleaveUpper(d, x.v[2 * i], x.v[2 * i + 1]);
  }
  // u0..u3: lines 0-3, two columns each (0-1, 2-3, 4-5, 6-7); u4..u7 the same of lines 4-7.
  const auto u0 = zip32(false, t[0], t[2]), u1 = zip32(true, t[0], t[2]);
  const auto u2 = zip32(false, t[1], t[3]), u3 = zip32(true, t[1], t[3]);
  const auto u4 = zip32(false, t[4], t[6]), u5 = zip32(true, t[4], t[6]);
  const auto u6 = zip32(false, t[5], t[7]), u7 = zip32(true, t[5], t[7]);
  x.v[0] = zip64(false, u0, u4);
  x.v[1] = zip64(true, u0, u4);
  x.v[2] = zip64(false, u1, u5);
  x.v[3] = zip64(true, u1, u5);
  x.v[4] = zip64(false, u2, u6);
  x.v[5] = zip64(true, u2, u6);
  x.v[6] = zip64(false, u3, u7);
  x.v[7] = zip64(true, u3, u7);
}

// Sums a * ka + b * kb of every lane, exact in 32 bits, for the lower and upper four lanes of
// each 128-bit block apart, as the pairwise multiply-add makes them from interleaved lanes.
template <class D>
struct Wide {
  hn::Vec<hn::RepartitionToWide<D> > lo, hi;
};

template <class D>
HWY_INLINE Wide<D> products(D d, hn::Vec<D> a, hn::Vec<D> b, std::int16_t ka, std::int16_t kb,
                            const Wide<D>& plus) {
  const hn::RepartitionToWide<D> d32;
  const auto k = hn::BitCast(d, hn::Set(d32, std::int32_t(std::uint32_t(std::uint16_t(ka)) |
                                                          std::uint32_t(std::uint16_t(kb)) << 16)));
  const auto sum = [&](hn::Vec<D> pairs, hn::Vec<decltype(d32)> start) {
    auto odd = hn::Zero(d32);
    const auto even = hn::ReorderWidenMulAccumulate(d32, pairs, k, start, odd);
    return hn::RearrangeToOddPlusEven(even, odd);
  };
  return {sum(hn::InterleaveLower(d, a, b), plus.lo), sum(hn::InterleaveUpper(d, a, b), plus.hi)};
}

// The sums, which hold the rounding term already, shifted down by `bits` and narrowed back,
// which packs each 128-bit block's halves together again in order.
template <int bits, class D>
HWY_INLINE hn::Vec<D> descale(D d, const Wide<D>& w) {
  return hn::ReorderDemote2To(d, hn::ShiftRight<bits>(w.lo), hn::ShiftRight<bits>(w.hi));
}

// One pass of the transform over the lines of every lane: x.v[i] holds sample i of each line.
template <bool first_pass, class D>
HWY_INLINE void transform_lines(D d, Lines<D>& x) {
  constexpr int bits = first_pass ? const_bits - pass1_bits : const_bits + pass1_bits;
  const hn::RepartitionToWide<D> d32;
  using V = hn::Vec<D>;
  const V tmp0 = hn::Add(x.v[0], x.v[7]), tmp7 = hn::Sub(x.v[0], x.v[7]);
  const V tmp1 = hn::Add(x.v[1], x.v[6]), tmp6 = hn::Sub(x.v[1], x.v[6]);
  const V tmp2 = hn::Add(x.v[2], x.v[5]), tmp5 = hn::Sub(x.v[2], x.v[5]);
  const V tmp3 = hn::Add(x.v[3], x.v[4]), tmp4 = hn::Sub(x.v[3], x.v[4]);
  const V tmp10 = hn::Add(tmp0, tmp3), tmp13 = hn::Sub(tmp0, tmp3);
  const V tmp11 = hn::Add(tmp1, tmp2), tmp12 = hn::Sub(tmp1, tmp2);
  if constexpr (first_pass) {
    x.v[0] = hn::ShiftLeft<pass1_bits>(hn::Add(tmp10, tmp11));
    x.v[4] = hn::ShiftLeft<pass1_bits>(hn::Sub(tmp10, tmp11));
  } else {
    const V round = hn::Set(d, 1 << (pass1_bits - 1));
    x.v[0] = hn::ShiftRight<pass1_bits>(hn::Add(hn::Add(tmp10, tmp11), round));
    x.v[4] = hn::ShiftRight<pass1_bits>(hn::Add(hn::Sub(tmp10, tmp11), round));
  }
  // Every sum starts from the rounding term of its descale; the odd part's four outputs take it
  // from the two partial sums they share.
  const auto round = hn::Set(d32, 1 << (bits - 1));
  const Wide<D> rounding{round, round};
  // Even part: z1 = (tmp12 + tmp13) * c, folded into each product pair.
  x.v[2] = descale<bits>(d, products(d, tmp12, tmp13, fix0541, fix0541 + fix0765, rounding));
  x.v[6] = descale<bits>(d, products(d, tmp12, tmp13, fix0541 - fix1847, fix0541, rounding));
  // Odd part: z5 = (z3 + z4) * c folded into z3' = z5 - z3 * c3 and z4' = z5 - z4 * c4, with
  // z3 = tmp4 + tmp6 and z4 = tmp5 + tmp7.
  const V z3 = hn::Add(tmp4, tmp6), z4 = hn::Add(tmp5, tmp7);
  const Wide<D> z3c = products(d, z3, z4, fix1175 - fix1961, fix1175, rounding);
  const Wide<D> z4c = products(d, z3, z4, fix1175, fix1175 - fix0390, rounding);
  // With z1 = tmp4 + tmp7 and z2 = tmp5 + tmp6 times their constants folded in as well.
  x.v[7] = descale<bits>(d, products(d, tmp4, tmp7, fix0298 - fix0899, -fix0899, z3c));
  x.v[1] = descale<bits>(d, products(d, tmp4, tmp7, -fix0899, fix1501 - fix0899, z4c));
  x.v[5] = descale<bits>(d, products(d, tmp5, tmp6, fix2053 - fix2562, -fix2562, z4c));
  x.v[3] = descale<bits>(d, products(d, tmp5, tmp6, -fix2562, fix3072 - fix2562, z3c));
}

// q negated where v is negative.
template <class V>
HWY_INLINE V with_sign_of(V q, V v) {
  const V sign = hn::ShiftRight<15>(v);
  return hn::Sub(hn::Xor(q, sign), sign);
}

// Stores each 128-bit block of v, one line of its own 8x8 block, to that block's line at `out`.
template <class D>
HWY_INLINE void store_blocks(D d, hn::Vec<D> v, std::int16_t* out) {
  if constexpr (HWY_HAVE_SCALABLE) {
    HWY_ALIGN std::int16_t line[hn::MaxLanes(d)];
    hn::Store(v, d, line);
    const hn::CappedTag<std::int16_t, 8> d_line;
    for (std::size_t b = 0; b < hn::Lanes(d) / 8; ++b) {
      hn::StoreU(hn::LoadU(d_line, line + 8 * b), d_line, out + 64 * b);
    }
  } else if constexpr (hn::MaxLanes(d) <= 8) {
    hn::StoreU(v, d, out);
  } else {
    const hn::Half<D> dh;
    store_blocks(dh, hn::LowerHalf(dh, v), out);
    store_blocks(dh, hn::UpperHalf(dh, v), out + 8 * hn::MaxLanes(dh));
  }
}

// Lanes(d) / 8 blocks: loads, both passes, quantisation, and each block's rows stored in turn.
template <class D>
HWY_INLINE void transform_step(D d, const std::uint8_t* const* rows, std::size_t column,
                               const QuantDivisors& divisors, std::int16_t* out) {
  const hn::Rebind<std::uint8_t, D> d8;
  const hn::RebindToUnsigned<D> du;
  Lines<D> x;
  const auto center = hn::Set(d, 128);
  for (int r = 0; r < 8; ++r) {
    x.v[r] = hn::Sub(hn::BitCast(d, hn::PromoteTo(du, hn::LoadU(d8, rows[r] + column))), center);
  }
  // Quantises line u of every block's coefficients and stores it in place.
  const auto store_line = [&](int u, hn::Vec<D> v) {
    // The same eight divisors for every block of the vector.
    const auto per_line = [&](const std::array<std::uint16_t, 64>& table) {
      return hn::LoadDup128(du, table.data() + 8 * u);
    };
    const auto n = hn::AverageRound(hn::BitCast(du, hn::Abs(v)), per_line(divisors.rounding));
    const auto q =
        hn::MulHigh(hn::MulHigh(n, per_line(divisors.reciprocal)), per_line(divisors.scale));
    store_blocks(d, with_sign_of(hn::BitCast(d, q), v), out + 8 * u);
  };
  // Blocks of one value each, common on a desktop, have only a DC: both passes of a constant s
  // give exactly 64 s there and 0 elsewhere.
  const auto first = hn::Broadcast<0>(x.v[0]);
  auto differ = hn::Xor(x.v[0], first);
  for (int r = 1; r < 8; ++r) {
    differ = hn::Or(differ, hn::Xor(x.v[r], first));
  }
  if (hn::AllTrue(d, hn::Eq(differ, hn::Zero(d)))) {
    HWY_ALIGN static constexpr std::int16_t dc_lane[8] = {-1, 0, 0, 0, 0, 0, 0, 0};
    store_line(0, hn::And(hn::ShiftLeft<6>(first), hn::LoadDup128(d, dc_lane)));
    for (int u = 1; u < 8; ++u) {
      store_blocks(d, hn::Zero(d), out + 8 * u);
    }
    return;
  }
  transpose(d, x);
  transform_lines<true>(d, x);
  transpose(d, x);
  transform_lines<false>(d, x);
  for (int u = 0; u < 8; ++u) {
    store_line(u, x.v[u]);
  }
}

void TransformBlocks(const std::uint8_t* const* rows, int count, const QuantDivisors& divisors,
                     std::int16_t* coefficients) {
  const hn::ScalableTag<std::int16_t> d;
  const hn::CappedTag<std::int16_t, 8> d_one;
  const int per_step = int(hn::Lanes(d)) / 8;
  int b = 0;
  for (; b + per_step <= count; b += per_step) {
    transform_step(d, rows, std::size_t(8) * b, divisors, coefficients + 64 * b);
  }
  for (; b < count; ++b) {
    transform_step(d_one, rows, std::size_t(8) * b, divisors, coefficients + 64 * b);
  }
}

#endif  // HWY_TARGET == HWY_SCALAR

}  // namespace HWY_NAMESPACE
}  // namespace zovan::screen::kernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace zovan::screen::kernels {

HWY_EXPORT(TransformBlocks);

QuantDivisors quant_divisors(const std::uint16_t* steps) {
  QuantDivisors d;
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t q = steps[i];
    if (q < 1 || q > 255) {
      throw std::invalid_argument("quantisation step " + std::to_string(q) +
                                  " is outside baseline JPEG's 1..255");
    }
    // n < 2^15 and the divisor is 4q: a reciprocal rounded up with k >= 15 + log2(4q)
    // fraction bits divides every such n exactly. k = 17 + ceil(log2 q) keeps the reciprocal
    // within 16 bits and leaves a shift of k - 16, the second product's, of 1 to 9.
    int log2_up = 0;
    while ((1u << log2_up) < q) {
      ++log2_up;
    }
    const int k = 17 + log2_up;
    d.rounding[i] = std::uint16_t(4 * q - 1);
    d.reciprocal[i] = std::uint16_t(((std::uint32_t(1) << k) + 4 * q - 1) / (4 * q));
    d.scale[i] = std::uint16_t(1u << (32 - k));
  }
  return d;
}

void transform_blocks(const std::uint8_t* const* rows, int count, const QuantDivisors& divisors,
                      std::int16_t* coefficients) {
  HWY_DYNAMIC_DISPATCH(TransformBlocks)(rows, count, divisors, coefficients);
}

}  // namespace zovan::screen::kernels
#endif
