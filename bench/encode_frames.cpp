// Encodes one raw BGRA frame N times through the frame encoder, as a whole command to time
// against the Pillow baseline doing the same work:
//
//   encode_frames WIDTH HEIGHT FRAME.bgra REPEATS
// Prints the size of the last base64 text.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "screen/frame_encoder.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s WIDTH HEIGHT FRAME.bgra REPEATS\n", argv[0]);
    return 2;
  }
  const int width = std::atoi(argv[1]);
  const int height = std::atoi(argv[2]);
  std::ifstream in(argv[3], std::ios::binary);
  const std::vector<std::uint8_t> bgra{std::istreambuf_iterator<char>(in),
                                       std::istreambuf_iterator<char>()};
  const int repeats = std::atoi(argv[4]);
  zovan::screen::FrameEncoder encoder;
  std::size_t size = 0;
  try {
    for (int i = 0; i < repeats; ++i) {
      size = encoder.encode({width, height, bgra}).size();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::printf("%zu\n", size);
  return 0;
}
