#include "screen/huffman_coder.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <hwy/targets.h>
// jpeglib.h uses FILE and size_t without including their headers.
#include <jpeglib.h>

namespace zovan::screen {
namespace {

using kernels::CoefficientKind;

// The coded order's natural indices, spelt out as the standard's figure gives them.
constexpr int kNatural[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                              12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                              35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                              58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

using Block = std::array<std::int16_t, 64>;

// What libjpeg writes for the same blocks, handed to it as coefficients of a one-row grey image:
// the entropy-coded segment between the scan header and the end marker.
std::vector<std::uint8_t> library_scan_of(const std::vector<Block>& blocks,
                                          std::array<kernels::HuffmanCode, 2>& codes) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = JDIMENSION(8 * blocks.size());
  cinfo.image_height = 8;
  cinfo.input_components = 1;
  cinfo.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  codes[0] = kernels::huffman_code(cinfo.dc_huff_tbl_ptrs[0]->bits,
                                   cinfo.dc_huff_tbl_ptrs[0]->huffval, CoefficientKind::dc);
  codes[1] = kernels::huffman_code(cinfo.ac_huff_tbl_ptrs[0]->bits,
                                   cinfo.ac_huff_tbl_ptrs[0]->huffval, CoefficientKind::ac);
  jvirt_barray_ptr array = (*cinfo.mem->request_virt_barray)(
      reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, FALSE, JDIMENSION(blocks.size()), 1, 1);
  (*cinfo.mem->realize_virt_arrays)(reinterpret_cast<j_common_ptr>(&cinfo));
  JBLOCKARRAY row =
      (*cinfo.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&cinfo), array, 0, 1, TRUE);
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    std::copy(blocks[b].begin(), blocks[b].end(), row[0][b]);
  }
  jpeg_write_coefficients(&cinfo, &array);
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  const std::vector<std::uint8_t> file(out, out + size);
  std::free(out);
  // The scan header is the last marker segment before the data; the file ends with FF D9.
  std::size_t at = 2;
  while (!(file[at] == 0xFF && file[at + 1] == 0xDA)) {
    at += 2 + (file[at + 2] << 8 | file[at + 3]);
  }
  at += 2 + (file[at + 2] << 8 | file[at + 3]);
  return {file.begin() + std::ptrdiff_t(at), file.end() - 2};
}

// Blocks of every shape the coder treats apart, in natural order; `zigzag` sets coefficients
// by their place in the coded order.
std::vector<Block> awkward_blocks() {
  std::vector<Block> blocks;
  const auto zigzag = [](std::initializer_list<std::pair<int, int>> at) {
    Block block{};
    for (const auto& [position, value] : at) {
      block[kNatural[position]] = std::int16_t(value);
    }
    return block;
  };
  blocks.push_back(zigzag({}));                            // nothing, DC unchanged
  blocks.push_back(zigzag({{0, 1016}}));                   // the largest DC and then the
  blocks.push_back(zigzag({{0, -1024}}));                  // largest difference, 11 bits
  blocks.push_back(zigzag({{1, 1023}, {2, -1023}}));       // AC of 10 bits
  blocks.push_back(zigzag({{63, 1}}));                     // 62 zeros: three runs of 16 first
  blocks.push_back(zigzag({{16, -1}, {33, 2}, {49, 3}}));  // runs of exactly 15 and 16
  blocks.push_back(zigzag({{17, 5}, {34, -5}, {62, 1}}));  // runs of 16, 16 and 27, then an end
  Block full{};
  for (int i = 0; i < 64; ++i) {
    full[i] = std::int16_t(i % 2 == 0 ? i * 7 : -i * 3);  // every AC set: no end of block
  }
  blocks.push_back(full);
  // Random sparse blocks: all sizes, runs of every length, and runs of ones that write 0xFF.
  std::mt19937 random(7);
  for (int b = 0; b < 400; ++b) {
    Block block{};
    const int density = b % 5;
    for (int i = 0; i < 64; ++i) {
      if (int(random() % 8) < density || i == 0) {
        const int bits = int(random() % 11);
        block[i] = std::int16_t(int(random() % (1u << bits)) * (random() % 2 != 0 ? 1 : -1));
      }
    }
    blocks.push_back(block);
  }
  return blocks;
}

TEST(HuffmanCoder, WritesTheLibrarysBytesForTheSameBlocksOnEverySimdTarget) {
  const std::vector<Block> blocks = awkward_blocks();
  std::array<kernels::HuffmanCode, 2> codes;
  const std::vector<std::uint8_t> expected = library_scan_of(blocks, codes);
  std::vector<const std::int16_t*> pointers;
  for (const Block& block : blocks) {
    pointers.push_back(block.data());
  }
  const std::vector<std::uint8_t> components(blocks.size(), 0);
  const kernels::ComponentCodes component{&codes[0], &codes[1]};
  for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    std::vector<std::uint8_t> ours(blocks.size() * kernels::kMaxBlockBytes + 16);
    kernels::EntropyState state;
    // In two calls, so that the bits and the DC carry from one to the next.
    const int first = 5;
    std::uint8_t* end = kernels::encode_blocks(pointers.data(), components.data(), first,
                                               &component, state, ours.data());
    end = kernels::encode_blocks(pointers.data() + first, components.data() + first,
                                 int(blocks.size()) - first, &component, state, end);
    end = kernels::flush_bits(state, end);
    ours.resize(std::size_t(end - ours.data()));
    EXPECT_EQ(ours, expected) << hwy::TargetName(target);
  }
  hwy::SetSupportedTargetsForTest(0);
}

TEST(HuffmanCode, TakesPrefixCodesWithEverySymbolAndRefusesOthers) {
  // The luma DC table of the standard: a word of 2 bits, five of 3, then one each of 4..9.
  const std::array<std::uint8_t, 17> standard = {0, 0, 1, 5, 1, 1, 1, 1, 1, 1};
  const std::array<std::uint8_t, 12> sizes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  const kernels::HuffmanCode code =
      kernels::huffman_code(standard.data(), sizes.data(), CoefficientKind::dc);
  // Size 0's word is 00, size 1's 010 shifted by its one value bit; size 11's 111111110.
  const auto entry = [&](int symbol) {
    return std::pair{code.entries[symbol].bits, code.entries[symbol].length};
  };
  EXPECT_EQ(entry(0), std::pair(0u, 2u));
  EXPECT_EQ(entry(1), std::pair(0b010u << 1, 3u + 1));
  EXPECT_EQ(entry(11), std::pair(0b111111110u << 11, 9u + 11));

  const struct {
    const char* name;
    std::array<std::uint8_t, 17> bits;
    std::array<std::uint8_t, 12> symbols;
  } refused[] = {
      {"three words of one bit", {0, 3, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}, sizes},
      {"a symbol twice", standard, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10}},
      {"no word for size 11", {0, 0, 1, 5, 1, 1, 1, 1, 1}, sizes},
      {"a size of 12 bits", standard, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}},
  };
  for (const auto& table : refused) {
    EXPECT_THROW(
        kernels::huffman_code(table.bits.data(), table.symbols.data(), CoefficientKind::dc),
        std::invalid_argument)
        << table.name;
  }
  // An AC table needs far more symbols than a DC table has.
  EXPECT_THROW(kernels::huffman_code(standard.data(), sizes.data(), CoefficientKind::ac),
               std::invalid_argument);
}

}  // namespace
}  // namespace zovan::screen
