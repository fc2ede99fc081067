#pragma once

#include <array>
#include <cstdint>

namespace zovan::screen::kernels {

// JPEG's accurate integer forward transform (the 8x8 "islow" of libjpeg, in its 13-bit fixed
// point with two extra bits between the passes) and quantisation, several blocks per vector.
// The arithmetic is the library's own, so the coefficients are the ones it makes.

// What dividing the transform's output x by 8 * q (its scale) with rounding takes, per
// coefficient in natural order: n = (|x| + rounding + 1) >> 1, the rounded average of |x| and
// `rounding` (one instruction on x86), then the high halves of two 16-bit products,
// ((n * reciprocal) >> 16) * scale >> 16. Exact for every 16-bit coefficient.
struct QuantDivisors {
  std::array<std::uint16_t, 64> rounding{};
  std::array<std::uint16_t, 64> reciprocal{};
  std::array<std::uint16_t, 64> scale{};
};

// Divisors of a quantisation table (natural order, steps 1..65535; JPEG baseline uses 1..255).
QuantDivisors quant_divisors(const std::uint16_t* steps);

// Transforms and quantises `count` blocks side by side: block b's samples are bytes
// rows[r][8 * b .. 8 * b + 7] for r = 0..7, its 64 coefficients go to coefficients + 64 * b.
// Compiled per SIMD target and picked at run time.
void transform_blocks(const std::uint8_t* const* rows, int count, const QuantDivisors& divisors,
                      std::int16_t* coefficients);

}  // namespace zovan::screen::kernels
