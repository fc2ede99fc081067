// Plain C++ row kernels for CPUs without any SIMD target: the same arithmetic as Pillow's loops.
// Included by lanczos_kernels.cpp inside its per-target namespace, for HWY_SCALAR only.

inline std::uint8_t clip_to_byte(std::int32_t sum) {
  const std::int32_t v = sum >> kWeightFractionBits;
  return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

bool SplitEvenOdd(const std::uint8_t* bgra, int width, std::int16_t* split, std::size_t lane_stride,
                  std::uint32_t* /*flat_blocks*/) {
  for (int x = 0; x < width; ++x) {
    const int half = (x & 1) * 3;
    for (int colour = 0; colour < 3; ++colour) {
      split[(half + colour) * lane_stride + x / 2] = bgra[4 * x + 2 - colour];
    }
  }
  return false;  // this kernel does not look for blocks of one colour
}

void HalveRowSymmetric(const std::int16_t* split, std::size_t lane_stride,
                       const std::uint32_t* /*flat_blocks*/, const std::int32_t* weights,
                       int begin, int end, std::int16_t* planes, std::size_t stride,
                       const std::uint8_t* /*prefetch*/, std::size_t /*prefetch_bytes*/) {
  for (int colour = 0; colour < 3; ++colour) {
    const std::int16_t* even = split + colour * lane_stride;
    const std::int16_t* odd = split + (3 + colour) * lane_stride;
    for (int x = begin; x < end; ++x) {
      std::int32_t sum = kRoundingBias;
      for (int t = 0; t < 12; ++t) {
        const int in = 2 * x - 5 + t;
        sum += (in & 1 ? odd : even)[in / 2] * weights[t];
      }
      planes[colour * stride + x] = clip_to_byte(sum);
    }
  }
}

void ResampleRowAny(const std::uint8_t* bgra, const int* first, const int* count,
                    const std::int32_t* weights, int taps, int begin, int end, std::int16_t* planes,
                    std::size_t stride) {
  for (int x = begin; x < end; ++x) {
    const std::int32_t* k = weights + std::size_t(x) * taps;
    for (int colour = 0; colour < 3; ++colour) {
      std::int32_t sum = kRoundingBias;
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
    const std::int32_t* k = spread + std::size_t(i) * kEdgeWindow * 4;
    for (int colour = 0; colour < 3; ++colour) {
      std::int32_t sum = kRoundingBias;
      for (int t = 0; t < kEdgeWindow; ++t) {
        sum += window[4 * t + 2 - colour] * k[4 * t + 2 - colour];
      }
      planes[colour * stride + i] = clip_to_byte(sum);
    }
  }
}

// Sample x of colour c goes to out[c * colour_step + x * pixel_step].
void blend_rows(const std::int16_t* const* rows, std::size_t stride, int count,
                const std::int32_t* weights, int width, std::uint8_t* out, std::size_t colour_step,
                std::size_t pixel_step) {
  for (int x = 0; x < width; ++x) {
    for (int colour = 0; colour < 3; ++colour) {
      std::int32_t sum = kRoundingBias;
      for (int t = 0; t < count; ++t) {
        sum += rows[t][colour * stride + x] * weights[t];
      }
      out[colour * colour_step + x * pixel_step] = clip_to_byte(sum);
    }
  }
}

void BlendRowsToRgb(const std::int16_t* const* rows, std::size_t stride, int count,
                    const std::int32_t* weights, int width, std::uint8_t* rgb) {
  blend_rows(rows, stride, count, weights, width, rgb, 1, 3);
}

void BlendRowsToPlanes(const std::int16_t* const* rows, std::size_t stride, int count,
                       const std::int32_t* weights, int width, std::uint8_t* planes,
                       std::size_t plane_stride) {
  blend_rows(rows, stride, count, weights, width, planes, plane_stride, 1);
}

void BlendPairToYuv420(const std::int16_t* const* rows, std::size_t stride,
                       const std::int32_t* weights, int width, std::uint8_t* luma_top,
                       std::uint8_t* luma_bottom, std::uint8_t* cb, std::uint8_t* cr) {
  for (int x = 0; x < (width + 1) / 2 * 2; x += 2) {
    std::int32_t rgb[2][2][3];
    for (int row = 0; row < 2; ++row) {
      for (int column = 0; column < 2; ++column) {
        for (int colour = 0; colour < 3; ++colour) {
          std::int32_t sum = kRoundingBias;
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
