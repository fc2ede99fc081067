#include "screen/jpeg_encoder.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// jpeglib.h uses FILE and size_t without including their headers. The internals give the
// transform's entry point, which flat blocks bypass.
#define JPEG_INTERNALS
#include <jpeglib.h>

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

  // The library's transform and quantiser of one row of blocks, and what it makes of a block of
  // one value v through each quantisation table: dc[table][v] where that block's other 63
  // coefficients are 0 (as the integer transform of a constant gives), else kUnknown. Worked
  // out once by the library itself, for the tables they were made with.
  using ForwardDct = void (*)(j_compress_ptr, jpeg_component_info*, JSAMPARRAY, JBLOCKROW,
                              JDIMENSION, JDIMENSION, JDIMENSION);
  static constexpr int kUnknown = 1 << 16;
  ForwardDct library_dct = nullptr;
  std::array<bool, 2> learned{};
  std::array<std::array<std::uint16_t, DCTSIZE2>, 2> dc_tables{};
  std::array<std::array<int, 256>, 2> dc{};
  void learn_flat_blocks();
  static void forward_dct(j_compress_ptr cinfo, jpeg_component_info* component,
                          JSAMPARRAY samples, JBLOCKROW blocks, JDIMENSION start_row,
                          JDIMENSION start_col, JDIMENSION count);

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

// Called with the whole buffer full: it grows, keeping what it holds.
boolean JpegEncoder::Codec::grow_destination(j_compress_ptr cinfo) {
  Codec& codec = of(cinfo);
  const std::size_t used = codec.buffer.size();
  bool grown = true;
  try {
    codec.buffer.resize(used * 2);
  } catch (const std::bad_alloc&) {
    grown = false;
  }
  if (!grown) {
    codec.own_reason = "no memory left for the JPEG output";
    std::longjmp(codec.failed, 1);
  }
  codec.destination.next_output_byte = codec.buffer.data() + used;
  codec.destination.free_in_buffer = codec.buffer.size() - used;
  return TRUE;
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

JpegEncoder::JpegEncoder() : codec_(std::make_unique<Codec>()) {
  Codec& c = *codec_;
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
  // The accurate transform has an AVX2 form whose stores the quantiser's loads take straight
  // over; the fast one, SSE2 only, left the quantiser waiting on them (measured: 12 % of a frame
  // in the transform and quantiser against 17 %).
  cinfo.dct_method = JDCT_ISLOW;
  jpeg_start_compress(&cinfo, TRUE);
  c.learn_flat_blocks();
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

void JpegEncoder::Codec::learn_flat_blocks() {
  library_dct = cinfo.fdct->forward_DCT;
  cinfo.fdct->forward_DCT = forward_dct;
  for (int t = 0; t < 2; ++t) {
    const JQUANT_TBL* table = cinfo.quant_tbl_ptrs[t];
    if (table == nullptr) {
      dc[t].fill(kUnknown);
      learned[t] = false;
      continue;
    }
    if (learned[t] && std::equal(dc_tables[t].begin(), dc_tables[t].end(), table->quantval)) {
      continue;  // the same table as the last frame's
    }
    std::copy_n(table->quantval, DCTSIZE2, dc_tables[t].begin());
    learned[t] = true;
    jpeg_component_info component = cinfo.comp_info[0];
    component.quant_tbl_no = t;
    std::array<JSAMPLE, DCTSIZE2> samples{};
    JSAMPROW rows[DCTSIZE];
    for (int r = 0; r < DCTSIZE; ++r) {
      rows[r] = samples.data() + r * DCTSIZE;
    }
    JBLOCK block;
    for (int v = 0; v < 256; ++v) {
      samples.fill(JSAMPLE(v));
      library_dct(&cinfo, &component, rows, &block, 0, 0, 1);
      const bool dc_only = std::all_of(block + 1, block + DCTSIZE2, [](JCOEF k) { return k == 0; });
      dc[t][v] = dc_only ? block[0] : kUnknown;
    }
  }
}

void JpegEncoder::Codec::forward_dct(j_compress_ptr cinfo, jpeg_component_info* component,
                                     JSAMPARRAY samples, JBLOCKROW blocks, JDIMENSION start_row,
                                     JDIMENSION start_col, JDIMENSION count) {
  // Flat areas are common on a desktop; their blocks need neither transform nor quantiser.
  Codec& c = of(cinfo);
  if (component->quant_tbl_no > 1) {
    c.library_dct(cinfo, component, samples, blocks, start_row, start_col, count);
    return;
  }
  const std::array<int, 256>& dc = c.dc[component->quant_tbl_no];
  // Blocks the library transforms wait in a run, so that consecutive ones take one call.
  JDIMENSION run = 0;
  const auto transform_run_before = [&](JDIMENSION end) {
    if (run > 0) {
      c.library_dct(cinfo, component, samples, blocks + (end - run), start_row,
                    start_col + (end - run) * DCTSIZE, run);
      run = 0;
    }
  };
  for (JDIMENSION b = 0; b < count; ++b) {
    const JDIMENSION column = start_col + b * DCTSIZE;
    std::uint64_t first;
    std::memcpy(&first, samples[start_row] + column, 8);
    bool flat = first == (first & 0xFF) * 0x0101010101010101ULL;
    for (int r = 1; r < DCTSIZE && flat; ++r) {
      std::uint64_t row;
      std::memcpy(&row, samples[start_row + r] + column, 8);
      flat = row == first;
    }
    const int value = flat ? dc[first & 0xFF] : kUnknown;
    if (value == kUnknown) {
      ++run;
      continue;
    }
    transform_run_before(b);
    std::fill_n(blocks[b], DCTSIZE2, JCOEF(0));
    blocks[b][0] = JCOEF(value);
  }
  transform_run_before(count);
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
