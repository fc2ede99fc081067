#include "screen/jpeg_encoder.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// jpeglib.h uses FILE and size_t without including their headers. The internals give the
// entry points of the coefficient stage and of the entropy coder's end of pass, which ours
// take over.
#define JPEG_INTERNALS
#include <jpeglib.h>

#include "screen/dct_kernels.h"
#include "screen/huffman_coder.h"

namespace zovan::screen {
namespace {

// Luma rows of one row of 4:2:0 MCUs, the unit libjpeg takes raw data in.
constexpr int kBandRows = 16;

}  // namespace

// libjpeg reports errors through a callback that must not return; it jumps back to the public
// call it came from, which throws. Nothing between the jump and its target owns resources.
struct JpegEncoder::Codec {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  jpeg_destination_mgr destination{};
  std::jmp_buf failed{};
  const char* own_reason = nullptr;
  std::vector<std::uint8_t> buffer;
  bool open = false;
  int next_row = 0;  // the first luma row not yet encoded
  // One band copied with each row's last sample repeated to whole blocks, for widths the blocks
  // do not fill: the encoder reads every sample of its edge blocks.
  bool extend_edges = false;
  int padded_width[3] = {};
  std::vector<std::uint8_t> band;

  // The library's coefficient stage is replaced by our own, which transforms the blocks of
  // several MCUs in one go with the library's arithmetic and codes them in the library's order,
  // made-up blocks at the edges included, so the bytes are the same: with our Huffman coder,
  // or by handing each MCU to the library's. The library writes the markers around them.
  static constexpr int kMcusPerGroup = 4;
  static constexpr int kBlocksPerMcu = 6;
  HuffmanCoding coding = HuffmanCoding::fastest;
  bool own_coder = false;  // of the frame being encoded
  std::array<kernels::QuantDivisors, 2> divisors{};
  std::array<kernels::HuffmanCode, 2> dc_codes{}, ac_codes{};
  kernels::ComponentCodes codes[3];
  kernels::EntropyState entropy;
  JDIMENSION imcu_row = 0;  // of the frame being encoded
  JBLOCK group[3][2][kMcusPerGroup * 2];
  JBLOCK dummy[kBlocksPerMcu];
  void take_over_coefficients();
  void take_over_entropy();
  void transform_group(JSAMPIMAGE input, JDIMENSION first_mcu, int mcus, bool last_row);
  // The blocks of `mcus` MCUs from `first_mcu` in the order they are coded, each with its
  // component; returns their number.
  int lay_out(JDIMENSION first_mcu, int mcus, bool last_row, std::int16_t** blocks,
              std::uint8_t* components);
  std::int16_t* interior_blocks[kMcusPerGroup * kBlocksPerMcu] = {};
  std::uint8_t interior_components[kMcusPerGroup * kBlocksPerMcu] = {};
  void encode_group(JDIMENSION first_mcu, int mcus, bool last_row);
  void encode_with_library(std::int16_t* const* blocks, int count);
  static boolean compress_band(j_compress_ptr cinfo, JSAMPIMAGE input);
  static void finish_entropy(j_compress_ptr cinfo);

  // Our own reason for the failure, else the library's message for it.
  std::string reason();
  [[noreturn]] void fail();
  void write_bands(const Yuv420Image& image, int rows);
  void write_band(const Yuv420Image& image);

  // libjpeg's callbacks.
  static Codec& of(j_common_ptr cinfo) { return *static_cast<Codec*>(cinfo->client_data); }
  static Codec& of(j_compress_ptr cinfo) { return of(reinterpret_cast<j_common_ptr>(cinfo)); }
  [[noreturn]] static void jump_back(j_common_ptr cinfo) { std::longjmp(of(cinfo).failed, 1); }
  // Warnings would go to stderr; an encoder fed by our own resize has nothing to warn about.
  static void drop_message(j_common_ptr) {}
  static void init_destination(j_compress_ptr cinfo);
  static boolean grow_destination(j_compress_ptr cinfo);
  // At least `bytes` free after what the buffer holds.
  void make_room(std::size_t bytes);
  static void term_destination(j_compress_ptr) {}
};

namespace {

int round_up(int n, int multiple) { return (n + multiple - 1) / multiple * multiple; }

}  // namespace

void JpegEncoder::Codec::init_destination(j_compress_ptr cinfo) {
  Codec& codec = of(cinfo);
  codec.destination.next_output_byte = codec.buffer.data();
  codec.destination.free_in_buffer = codec.buffer.size();
}

// Called by the library with the whole buffer written, whatever the fields say: its Huffman
// coder writes through copies of them that it puts back only after each MCU.
boolean JpegEncoder::Codec::grow_destination(j_compress_ptr cinfo) {
  Codec& codec = of(cinfo);
  codec.destination.free_in_buffer = 0;
  codec.make_room(1);
  return TRUE;
}

void JpegEncoder::Codec::make_room(std::size_t bytes) {
  if (destination.free_in_buffer >= bytes) {
    return;
  }
  const std::size_t used = buffer.size() - destination.free_in_buffer;
  bool grown = true;
  try {
    buffer.resize(std::max(buffer.size() * 2, used + bytes));
  } catch (const std::bad_alloc&) {
    grown = false;
  }
  if (!grown) {
    own_reason = "no memory left for the JPEG output";
    std::longjmp(failed, 1);
  }
  destination.next_output_byte = buffer.data() + used;
  destination.free_in_buffer = buffer.size() - used;
}

std::string JpegEncoder::Codec::reason() {
  if (own_reason != nullptr) {
    return std::exchange(own_reason, nullptr);
  }
  char text[JMSG_LENGTH_MAX];
  (*errors.format_message)(reinterpret_cast<j_common_ptr>(&cinfo), text);
  return text;
}

void JpegEncoder::Codec::fail() {
  const std::string why = reason();
  jpeg_abort_compress(&cinfo);
  open = false;
  throw std::runtime_error("JPEG encoding failed: " + why);
}

JpegEncoder::JpegEncoder(HuffmanCoding coding) : codec_(std::make_unique<Codec>()) {
  Codec& c = *codec_;
  c.coding = coding;
  c.cinfo.err = jpeg_std_error(&c.errors);
  c.errors.error_exit = Codec::jump_back;
  c.errors.output_message = Codec::drop_message;
  c.cinfo.client_data = &c;
  if (setjmp(c.failed) != 0) {
    const std::string why = c.reason();
    jpeg_destroy_compress(&c.cinfo);
    throw std::runtime_error("cannot start the JPEG encoder: " + why);
  }
  jpeg_create_compress(&c.cinfo);
  c.destination.init_destination = Codec::init_destination;
  c.destination.empty_output_buffer = Codec::grow_destination;
  c.destination.term_destination = Codec::term_destination;
  c.cinfo.dest = &c.destination;
}

JpegEncoder::~JpegEncoder() { jpeg_destroy_compress(&codec_->cinfo); }

std::span<const std::uint8_t> JpegEncoder::encode(const Yuv420Image& image) {
  start(image);
  rows_ready(image, image.height);
  return finish();
}

void JpegEncoder::start(const Yuv420Image& image) {
  Codec& c = *codec_;
  if (c.open) {
    jpeg_abort_compress(&c.cinfo);
    c.open = false;
  }
  // Frames of a size mostly stay under a quarter of a byte a pixel; a larger one grows the
  // buffer once, and it stays grown.
  const std::size_t expected = std::size_t(image.width) * image.height / 4 + 4096;
  if (c.buffer.size() < expected) {
    c.buffer.resize(expected);
  }
  c.extend_edges = image.width % kBandRows != 0;
  // What libjpeg reads of each row: whole 8x8 blocks of each plane.
  c.padded_width[0] = round_up(image.width, 8);
  c.padded_width[1] = c.padded_width[2] = round_up((image.width + 1) / 2, 8);
  if (c.extend_edges) {
    c.band.resize(std::size_t(c.padded_width[0]) * kBandRows +
                  std::size_t(c.padded_width[1]) * kBandRows);
  }

  if (setjmp(c.failed) != 0) {
    c.fail();
  }
  jpeg_compress_struct& cinfo = c.cinfo;
  cinfo.image_width = JDIMENSION(image.width);
  cinfo.image_height = JDIMENSION(image.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_YCbCr;
  jpeg_set_defaults(&cinfo);  // JFIF, Huffman tables of the standard, no restart markers
  jpeg_set_quality(&cinfo, kFrameJpegQuality, TRUE);  // TRUE: baseline quantisation tables
  cinfo.raw_data_in = TRUE;
  cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 2;
  for (int i = 1; i < 3; ++i) {
    cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
  }
  // Our transform has the accurate one's arithmetic; the library's own, set up but not used,
  // is told the same.
  cinfo.dct_method = JDCT_ISLOW;
  jpeg_start_compress(&cinfo, TRUE);
  c.take_over_coefficients();
  c.open = true;
  c.next_row = 0;
}

void JpegEncoder::rows_ready(const Yuv420Image& image, int rows) {
  Codec& c = *codec_;
  if (setjmp(c.failed) != 0) {
    c.fail();
  }
  c.write_bands(image, std::min(rows, image.height));
}

void JpegEncoder::Codec::take_over_coefficients() {
  // What it is built for: three components in one interleaved scan, luma 2x2 blocks an MCU,
  // each chroma one, the two quantisation tables and two pairs of Huffman tables of the
  // defaults, Huffman coding in one pass, no restart markers.
  const auto& comps = cinfo.cur_comp_info;
  bool supported = cinfo.comps_in_scan == 3 && comps[0]->MCU_width <= 2 &&
                   comps[0]->MCU_height <= 2 && comps[1]->MCU_blocks == 1 &&
                   comps[2]->MCU_blocks == 1 && !cinfo.arith_code && !cinfo.optimize_coding &&
                   !cinfo.progressive_mode && cinfo.restart_interval == 0;
  for (int ci = 0; ci < 3 && supported; ++ci) {
    const jpeg_component_info& comp = *comps[ci];
    supported = comp.quant_tbl_no < 2 && cinfo.quant_tbl_ptrs[comp.quant_tbl_no] != nullptr &&
                comp.dc_tbl_no < 2 && cinfo.dc_huff_tbl_ptrs[comp.dc_tbl_no] != nullptr &&
                comp.ac_tbl_no < 2 && cinfo.ac_huff_tbl_ptrs[comp.ac_tbl_no] != nullptr;
  }
  if (!supported) {
    own_reason = "the encoder's own coding takes baseline 4:2:0 in one scan with two tables only";
    std::longjmp(failed, 1);
  }
  // Baseline tables hold steps of 1..255 only, all of which the divisors take.
  for (int t = 0; t < 2; ++t) {
    if (cinfo.quant_tbl_ptrs[t] != nullptr) {
      divisors[t] = kernels::quant_divisors(cinfo.quant_tbl_ptrs[t]->quantval);
    }
  }
  imcu_row = 0;
  // Groups away from the right and bottom edges hold the same blocks in the same places.
  lay_out(0, kMcusPerGroup, false, interior_blocks, interior_components);
  cinfo.coef->compress_data = compress_band;
  own_coder = coding == HuffmanCoding::ours ||
              (coding == HuffmanCoding::fastest && kernels::faster_than_library());
  if (own_coder) {
    take_over_entropy();
  }
}

void JpegEncoder::Codec::take_over_entropy() {
  // The Huffman tables of the defaults have every symbol the coder needs.
  for (int t = 0; t < 2; ++t) {
    if (const JHUFF_TBL* table = cinfo.dc_huff_tbl_ptrs[t]; table != nullptr) {
      dc_codes[t] =
          kernels::huffman_code(table->bits, table->huffval, kernels::CoefficientKind::dc);
    }
    if (const JHUFF_TBL* table = cinfo.ac_huff_tbl_ptrs[t]; table != nullptr) {
      ac_codes[t] =
          kernels::huffman_code(table->bits, table->huffval, kernels::CoefficientKind::ac);
    }
  }
  for (int ci = 0; ci < 3; ++ci) {
    const jpeg_component_info& comp = *cinfo.cur_comp_info[ci];
    codes[ci] = {&dc_codes[comp.dc_tbl_no], &ac_codes[comp.ac_tbl_no]};
  }
  entropy = {};
  cinfo.entropy->finish_pass = finish_entropy;
}

boolean JpegEncoder::Codec::compress_band(j_compress_ptr cinfo, JSAMPIMAGE input) {
  Codec& c = of(cinfo);
  const bool last_row = c.imcu_row + 1 == cinfo->total_iMCU_rows;
  for (JDIMENSION mcu = 0; mcu < cinfo->MCUs_per_row; mcu += kMcusPerGroup) {
    const int mcus = int(std::min<JDIMENSION>(kMcusPerGroup, cinfo->MCUs_per_row - mcu));
    c.transform_group(input, mcu, mcus, last_row);
    c.encode_group(mcu, mcus, last_row);
  }
  ++c.imcu_row;
  return TRUE;
}

void JpegEncoder::Codec::transform_group(JSAMPIMAGE input, JDIMENSION first_mcu, int mcus,
                                         bool last_row) {
  for (int ci = 0; ci < 3; ++ci) {
    const jpeg_component_info& comp = *cinfo.cur_comp_info[ci];
    const JDIMENSION first_block = first_mcu * JDIMENSION(comp.MCU_width);
    const int blocks = int(std::min<JDIMENSION>(JDIMENSION(mcus * comp.MCU_width),
                                                comp.width_in_blocks - first_block));
    // Block rows below the image in its last MCU row are made up by the MCU loop.
    const int block_rows = last_row ? comp.last_row_height : comp.MCU_height;
    for (int y = 0; y < block_rows; ++y) {
      const std::uint8_t* rows[DCTSIZE];
      for (int r = 0; r < DCTSIZE; ++r) {
        rows[r] = input[comp.component_index][y * DCTSIZE + r] + first_block * DCTSIZE;
      }
      kernels::transform_blocks(rows, blocks, divisors[comp.quant_tbl_no], group[ci][y][0]);
    }
  }
}

int JpegEncoder::Codec::lay_out(JDIMENSION first_mcu, int mcus, bool last_row,
                                std::int16_t** blocks, std::uint8_t* components) {
  int n = 0;
  for (int m = 0; m < mcus; ++m) {
    const JDIMENSION mcu = first_mcu + JDIMENSION(m);
    for (int ci = 0; ci < 3; ++ci) {
      const jpeg_component_info& comp = *cinfo.cur_comp_info[ci];
      const int width = comp.MCU_width;
      const int real_columns = mcu + 1 < cinfo.MCUs_per_row ? width : comp.last_col_width;
      for (int y = 0; y < comp.MCU_height; ++y) {
        const bool real_row = !last_row || y < comp.last_row_height;
        for (int x = 0; x < width; ++x, ++n) {
          // Blocks past the right or bottom edge are made up (null): as in the library's own
          // coefficient stage, each repeats the DC of the block before it and is otherwise 0.
          blocks[n] = real_row && x < real_columns ? group[ci][y][m * width + x] : nullptr;
          components[n] = std::uint8_t(ci);
        }
      }
    }
  }
  return n;
}

void JpegEncoder::Codec::encode_group(JDIMENSION first_mcu, int mcus, bool last_row) {
  std::int16_t* const* blocks = interior_blocks;
  const std::uint8_t* components = interior_components;
  int n = kMcusPerGroup * cinfo.blocks_in_MCU;
  std::int16_t* edge_blocks[kMcusPerGroup * kBlocksPerMcu];
  std::uint8_t edge_components[kMcusPerGroup * kBlocksPerMcu];
  if (mcus < kMcusPerGroup || last_row || first_mcu + JDIMENSION(mcus) >= cinfo.MCUs_per_row) {
    n = lay_out(first_mcu, mcus, last_row, edge_blocks, edge_components);
    blocks = edge_blocks;
    components = edge_components;
  }
  if (!own_coder) {
    encode_with_library(blocks, n);
    return;
  }
  make_room(std::size_t(n) * kernels::kMaxBlockBytes);
  std::uint8_t* const start = destination.next_output_byte;
  std::uint8_t* const end = kernels::encode_blocks(blocks, components, n, codes, entropy, start);
  destination.next_output_byte = end;
  destination.free_in_buffer -= std::size_t(end - start);
}

void JpegEncoder::Codec::encode_with_library(std::int16_t* const* blocks, int count) {
  for (int first = 0; first < count; first += cinfo.blocks_in_MCU) {
    JBLOCKROW mcu[C_MAX_BLOCKS_IN_MCU];
    int dummies = 0;
    for (int i = 0; i < cinfo.blocks_in_MCU; ++i) {
      if (blocks[first + i] != nullptr) {
        mcu[i] = reinterpret_cast<JBLOCKROW>(blocks[first + i]);
        continue;
      }
      // Made up: the DC of the block before, which is of the same component.
      mcu[i] = &dummy[dummies++];
      std::fill_n(mcu[i][0], DCTSIZE2, JCOEF(0));
      mcu[i][0][0] = mcu[i - 1][0][0];
    }
    if (!(*cinfo.entropy->encode_mcu)(&cinfo, mcu)) {
      own_reason = "the JPEG entropy coder stopped for output space";
      std::longjmp(failed, 1);
    }
  }
}

// The end of the scan: the bits still pending, padded to a byte.
void JpegEncoder::Codec::finish_entropy(j_compress_ptr cinfo) {
  Codec& c = of(cinfo);
  c.make_room(16);
  std::uint8_t* const start = c.destination.next_output_byte;
  std::uint8_t* const end = kernels::flush_bits(c.entropy, start);
  c.destination.next_output_byte = end;
  c.destination.free_in_buffer -= std::size_t(end - start);
}

std::span<const std::uint8_t> JpegEncoder::finish() {
  Codec& c = *codec_;
  if (setjmp(c.failed) != 0) {
    c.fail();
  }
  // Before all rows are in, libjpeg refuses, which throws above.
  jpeg_finish_compress(&c.cinfo);
  c.open = false;
  return {c.buffer.data(), c.buffer.size() - c.destination.free_in_buffer};
}

void JpegEncoder::Codec::write_bands(const Yuv420Image& image, int rows) {
  // The last band runs past the bottom; it takes the last row again for the rows it lacks.
  while (open && (next_row + kBandRows <= rows || (rows == image.height && next_row < rows))) {
    write_band(image);
    next_row += kBandRows;
  }
}

void JpegEncoder::Codec::write_band(const Yuv420Image& image) {
  JSAMPROW luma[kBandRows];
  JSAMPROW cb[kBandRows / 2];
  JSAMPROW cr[kBandRows / 2];
  JSAMPARRAY planes[3] = {luma, cb, cr};
  const int chroma_rows = (image.height + 1) / 2;
  const auto row_of = [](const std::vector<std::uint8_t>& plane, int stride, int row) {
    return const_cast<JSAMPROW>(plane.data() + std::size_t(row) * stride);
  };
  for (int i = 0; i < kBandRows; ++i) {
    luma[i] = row_of(image.luma, image.luma_stride, std::min(next_row + i, image.height - 1));
  }
  for (int i = 0; i < kBandRows / 2; ++i) {
    const int row = std::min(next_row / 2 + i, chroma_rows - 1);
    cb[i] = row_of(image.cb, image.chroma_stride, row);
    cr[i] = row_of(image.cr, image.chroma_stride, row);
  }
  if (extend_edges) {
    const int widths[3] = {image.width, (image.width + 1) / 2, (image.width + 1) / 2};
    std::uint8_t* out = band.data();
    for (int p = 0; p < 3; ++p) {
      for (int i = 0; i < (p == 0 ? kBandRows : kBandRows / 2); ++i) {
        std::copy_n(planes[p][i], widths[p], out);
        std::fill(out + widths[p], out + padded_width[p], out[widths[p] - 1]);
        planes[p][i] = out;
        out += padded_width[p];
      }
    }
  }
  jpeg_write_raw_data(&cinfo, planes, kBandRows);
}

}  // namespace zovan::screen
