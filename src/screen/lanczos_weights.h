#pragma once

#include <cstdint>
#include <vector>

namespace zovan::screen {

// Fraction bits of a fixed-point weight: 32 bits less 8 for the pixel and 2 for the overshoot of
// the kernel's lobes, as the Pillow resampler uses, so our sums round exactly as its do.
inline constexpr int weight_fraction_bits = 22;

// The Lanczos-3 weights of one axis resized from `in_size` to `out_size` samples: for output i,
// `count[i]` inputs from `first[i]` on, weighted by `weights[i * taps ...]` (fixed point).
struct AxisWeights {
  int in_size = 0;
  int out_size = 0;
  int taps = 0;  // room for weights per output; count[i] <= taps
  std::vector<int> first;
  std::vector<int> count;
  std::vector<std::int32_t> weights;

  const std::int32_t* weights_of(int i) const { return weights.data() + std::size_t(i) * taps; }
};

// Weights with the kernel widened by the scale factor when shrinking, normalised per output and
// rounded to fixed point exactly as Pillow's Image.LANCZOS does. Throws std::invalid_argument for
// sizes below 1.
AxisWeights lanczos_axis_weights(int in_size, int out_size);

}  // namespace zovan::screen
