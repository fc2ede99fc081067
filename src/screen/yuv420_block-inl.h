// JFIF YCbCr conversion of two RGB rows at a time, for every SIMD target: the colour kernels
// convert rows of bytes with it, and the vertical pass of the resize converts the two rows it has
// just blended without storing them first. Included inside a per-target namespace only.

// JFIF conversion in 15-bit fixed point; each row of coefficients sums to 2^15 (luma) or 0.
inline constexpr std::int32_t luma_coefficients[3] = {9798, 19235, 3736};
inline constexpr std::int32_t cb_coefficients[3] = {-5529, -10855, 16384};
inline constexpr std::int32_t cr_coefficients[3] = {16384, -13720, -2664};
inline constexpr int colour_shift = 15;

#if HWY_TARGET == HWY_SCALAR

inline std::uint8_t colour_byte(std::int32_t v) {
  return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

inline std::int32_t colour_mix(const std::int32_t* k, std::int32_t r, std::int32_t g,
                               std::int32_t b) {
  return (k[0] * r + k[1] * g + k[2] * b + (1 << (colour_shift - 1))) >> colour_shift;
}

// One 2x2 block: rgb[row][column][colour], samples 0..255.
inline void store_yuv420_block(const std::int32_t (&rgb)[2][2][3], std::uint8_t* luma_top,
                               std::uint8_t* luma_bottom, std::uint8_t* cb, std::uint8_t* cr) {
  for (int column = 0; column < 2; ++column) {
    const auto* top = rgb[0][column];
    const auto* bottom = rgb[1][column];
    luma_top[column] = colour_byte(colour_mix(luma_coefficients, top[0], top[1], top[2]));
    luma_bottom[column] =
        colour_byte(colour_mix(luma_coefficients, bottom[0], bottom[1], bottom[2]));
  }
  std::int32_t mean[3];
  for (int c = 0; c < 3; ++c) {
    mean[c] = (rgb[0][0][c] + rgb[0][1][c] + rgb[1][0][c] + rgb[1][1][c] + 2) >> 2;
  }
  *cb = colour_byte(128 + colour_mix(cb_coefficients, mean[0], mean[1], mean[2]));
  *cr = colour_byte(128 + colour_mix(cr_coefficients, mean[0], mean[1], mean[2]));
}

#else

// One block of Lanes(D16) columns of two rows: top[c] and bottom[c] hold colour c (red, green,
// blue) as 16-bit lanes 0..255. Stores Lanes(D16) luma bytes of each row and half as many of
// each chroma, the samples of the 2x2 averages.
HWY_INLINE void store_yuv420_block(const hn::Vec<hn::ScalableTag<std::int16_t> > (&top)[3],
                                   const hn::Vec<hn::ScalableTag<std::int16_t> > (&bottom)[3],
                                   std::uint8_t* luma_top, std::uint8_t* luma_bottom,
                                   std::uint8_t* cb, std::uint8_t* cr) {
  const hn::ScalableTag<std::int16_t> d16;
  const hn::Repartition<std::int32_t, decltype(d16)> d32;
  const hn::Rebind<std::uint8_t, decltype(d16)> d8x2;
  const hn::Rebind<std::uint8_t, decltype(d32)> d8;
  using V32 = hn::Vec<decltype(d32)>;
  // Two coefficients in the 16-bit halves of each 32-bit lane, for pairwise multiply-adds.
  const auto weights = [&](std::int32_t a, std::int32_t b) {
    return hn::BitCast(d16, hn::Set(d32, std::int32_t(std::uint32_t(std::uint16_t(a)) |
                                                      std::uint32_t(std::uint16_t(b)) << 16)));
  };
  const auto one = hn::Set(d16, 1);
  // Luma as two pairwise 16-bit multiply-adds, red with green and blue with the rounding term:
  // every coefficient fits 16 bits, so this is the same sum as with three 32-bit multiplies.
  const auto red_green = weights(luma_coefficients[0], luma_coefficients[1]);
  const auto blue_round = weights(luma_coefficients[2], 1 << (colour_shift - 1));
  const auto luma = [&](const auto(&rgb)[3]) {
    const auto sum = [&](auto interleave) {
      V32 unused = hn::Zero(d32);
      V32 s = hn::ReorderWidenMulAccumulate(d32, interleave(rgb[0], rgb[1]), red_green,
                                            hn::Zero(d32), unused);
      s = hn::ReorderWidenMulAccumulate(d32, interleave(rgb[2], one), blue_round, s, unused);
      return hn::ShiftRight<colour_shift>(hn::RearrangeToOddPlusEven(s, unused));
    };
    const auto lower = sum([&](auto a, auto b) { return hn::InterleaveLower(d16, a, b); });
    const auto upper = sum([&](auto a, auto b) { return hn::InterleaveUpper(d16, a, b); });
    return hn::ReorderDemote2To(d16, lower, upper);
  };
  // Demoting saturates to 0..255.
#if HWY_TARGET == HWY_AVX2
  // Both rows narrowed by one pack and one permute, which narrowing each alone takes.
  const __m256i luma_bytes =
      _mm256_permute4x64_epi64(_mm256_packus_epi16(luma(top).raw, luma(bottom).raw), 0xD8);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(luma_top), _mm256_castsi256_si128(luma_bytes));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(luma_bottom),
                   _mm256_extracti128_si256(luma_bytes, 1));
#else
  hn::StoreU(hn::DemoteTo(d8x2, luma(top)), d8x2, luma_top);
  hn::StoreU(hn::DemoteTo(d8x2, luma(bottom)), d8x2, luma_bottom);
#endif

  V32 mean[3];
  // Unrolled, the means stay in registers; as a loop GCC keeps them on the stack.
  HWY_UNROLL(3)
  for (int c = 0; c < 3; ++c) {
    // Pairwise sums of the two rows' samples: the 2x2 totals, in order.
    V32 odd = hn::Zero(d32);
    const V32 even =
        hn::ReorderWidenMulAccumulate(d32, hn::Add(top[c], bottom[c]), one, hn::Zero(d32), odd);
    mean[c] = hn::ShiftRight<2>(hn::Add(hn::RearrangeToOddPlusEven(even, odd), hn::Set(d32, 2)));
  }
  // The means fit 16 bits, so red and green share a 32-bit lane as a pairwise multiply-add takes
  // them, and so do blue and 257: times 2^14, that is the rounding term and 128 << 15, which
  // centres the chroma. Two multiply-adds a chroma where 32-bit multiplies take three, and four
  // additions.
  const V32 mean_red_green = hn::Or(mean[0], hn::ShiftLeft<16>(mean[1]));
  const V32 mean_blue_centre = hn::Or(mean[2], hn::Set(d32, 257 << 16));
  static_assert(257 << (colour_shift - 1) == (1 << (colour_shift - 1)) + (128 << colour_shift));
  const auto mix = [&](const std::int32_t* k) {
    V32 unused = hn::Zero(d32);
    V32 sum = hn::ReorderWidenMulAccumulate(d32, hn::BitCast(d16, mean_red_green),
                                            weights(k[0], k[1]), hn::Zero(d32), unused);
    sum = hn::ReorderWidenMulAccumulate(d32, hn::BitCast(d16, mean_blue_centre),
                                        weights(k[2], 1 << (colour_shift - 1)), sum, unused);
    return hn::ShiftRight<colour_shift>(hn::RearrangeToOddPlusEven(sum, unused));
  };
#if HWY_TARGET == HWY_AVX2
  // Both chroma narrowed together: two packs and a permute, where each alone takes three steps.
  const __m256i chroma_words =
      _mm256_packs_epi32(mix(cb_coefficients).raw, mix(cr_coefficients).raw);
  const __m256i chroma_bytes = _mm256_packus_epi16(chroma_words, chroma_words);
  // Per 128-bit block: four cb bytes, then four cr.
  const __m128i cb_cr = _mm256_castsi256_si128(
      _mm256_permutevar8x32_epi32(chroma_bytes, _mm256_setr_epi32(0, 4, 1, 5, 0, 4, 1, 5)));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(cb), cb_cr);
  _mm_storeh_pi(reinterpret_cast<__m64*>(cr), _mm_castsi128_ps(cb_cr));
#else
  hn::StoreU(hn::DemoteTo(d8, mix(cb_coefficients)), d8, cb);
  hn::StoreU(hn::DemoteTo(d8, mix(cr_coefficients)), d8, cr);
#endif
}

#endif  // HWY_TARGET == HWY_SCALAR
