#pragma once

#include <cstdint>
#include <vector>

namespace zovan::test {

// Deterministic BGRA frames (4 bytes a pixel, rows packed) for tests and benchmarks. The fourth
// byte of every pixel is noise, so code that fails to ignore it shows.
enum class FrameKind {
  desktop,  // flat areas, window borders, 1-pixel strokes, a gradient, a black/white checker
  photo,    // smooth shading with grain
  noise,    // every byte random
};

std::vector<std::uint8_t> synthetic_frame(FrameKind kind, int width, int height,
                                          std::uint32_t seed = 1);

}  // namespace zovan::test
