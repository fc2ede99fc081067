#include "screen/lanczos_kernels.h"

#include <cstdlib>

#include "screen/lanczos_weights.h"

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
  const std::int64_t top = 255 * total + (std::int64_t(1) << (weight_fraction_bits - 1));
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
         reach <= 32767 && top >= (std::int64_t(255) << weight_fraction_bits) &&
         top < (std::int64_t(256) << weight_fraction_bits);
}

}  // namespace zovan::screen::kernels
