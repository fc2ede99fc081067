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

// jpeglib.h uses FILE and size_t without including their headers.
#include <jpeglib.h>

#include "screen/dct_kernels.h"

namespace zovan::screen {
namespace {

constexpr int band_rows = jpeg_band_rows;

int round_up(int n, int multiple) { return (n + multiple - 1) / multiple * multiple; }

}  // namespace

// The transform and quantiser are ours, and write each band's coefficients into arrays that the
// library's transcoding interface reads as its virtual arrays; at the end the library codes them
// and writes the markers around them. libjpeg reports errors through a callback that must not
// return; it jumps back to the public call it came from, which throws. Nothing between the jump and
// its target owns resources.
struct JpegEncoder::Codec {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  jpeg_destination_mgr destination{};
  std::jmp_buf failed{};
  const char* own_reason = nullptr;
  std::vector<std::uint8_t> buffer;
  bool open = false;
  int next_band = 0;  // the first band not yet transformed
  int bands = 0;
  // Per component: its blocks across and down, the coefficients, its quantiser.
  std::array<int, 3> blocks_across{}, blocks_down{};
  // The coefficients of the frame being made, and after it of the last one finished: rows of
  // `kept_across` blocks, whole MCUs as the library's arrays hold them. Arrays the library made
  // would go with each frame (its image pool is emptied when a frame ends), so the coder reads
  // these instead, through its memory manager's access method, and a frame that changed in a
  // few bands keeps the other bands' coefficients without copying them.
  std::array<std::vector<JCOEF>, 3> kept{};
  std::array<std::vector<JBLOCKROW>, 3> kept_rows{};
  std::array<int, 3> kept_across{};
  // What the library takes as the arrays' handles: addresses of ours, never read through.
  std::array<char, 3> handle_marks{};
  std::array<jvirt_barray_ptr, 3> handles{};
  decltype(jpeg_memory_mgr::access_virt_barray) library_access = nullptr;
  int kept_width = 0, kept_height = 0;
  bool kept_valid = false;   // `kept` holds the last frame finished, of kept_width x kept_height
  std::vector<char> remake;  // per band: transform it in this frame
  std::array<kernels::QuantDivisors, 2> divisors{};
  std::array<int, 3> table_of{};
  // The edge block of a row whose width it overhangs, its samples past the edge repeating the
  // last one: the transform reads every sample of a block.
  std::array<std::uint8_t, 64> edge_block{};

  // Our own reason for the failure, else the library's message for it.
  std::string reason();
  [[noreturn]] void fail();
  void set_up(const Yuv420Image& image);
  void keep_size_of(const Yuv420Image& image);
  void transform_bands(const Yuv420Image& image, int rows);
  void transform_band(const Yuv420Image& image);
  JBLOCKROW kept_row(int ci, int block_row) { return kept_rows[ci][std::size_t(block_row)]; }
  void transform_row(const std::uint8_t* const* rows, int width, int ci, JBLOCKROW out);

  // libjpeg's callbacks.
  static Codec& of(j_common_ptr cinfo) { return *static_cast<Codec*>(cinfo->client_data); }
  static Codec& of(j_compress_ptr cinfo) { return of(reinterpret_cast<j_common_ptr>(cinfo)); }
  [[noreturn]] static void jump_back(j_common_ptr cinfo) { std::longjmp(of(cinfo).failed, 1); }
  // Warnings would go to stderr; an encoder fed by our own resize has nothing to warn about.
  static void drop_message(j_common_ptr) {}
  static void init_destination(j_compress_ptr cinfo);
  static boolean grow_destination(j_compress_ptr cinfo);
  static void term_destination(j_compress_ptr) {}
  static JBLOCKARRAY access_coefficients(j_common_ptr cinfo, jvirt_barray_ptr array,
                                         JDIMENSION start_row, JDIMENSION rows, boolean writable);
};

void JpegEncoder::Codec::init_destination(j_compress_ptr cinfo) {
  Codec& codec = of(cinfo);
  codec.destination.next_output_byte = codec.buffer.data();
  codec.destination.free_in_buffer = codec.buffer.size();
}

// Called by the library with the whole buffer written, whatever the fields say: its Huffman
// coder writes through copies of them that it puts back only after each MCU.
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
  kept_valid = false;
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
  for (int ci = 0; ci < 3; ++ci) {
    c.handles[ci] = reinterpret_cast<jvirt_barray_ptr>(&c.handle_marks[ci]);
  }
  c.library_access = c.cinfo.mem->access_virt_barray;
  c.cinfo.mem->access_virt_barray = Codec::access_coefficients;
}

JpegEncoder::~JpegEncoder() { jpeg_destroy_compress(&codec_->cinfo); }

std::span<const std::uint8_t> JpegEncoder::encode(const Yuv420Image& image) {
  start(image);
  rows_ready(image, image.height);
  return finish();
}

void JpegEncoder::start(const Yuv420Image& image) { start_frame(image, {}, false); }

bool JpegEncoder::keeps_frame_of(int width, int height) const {
  const Codec& c = *codec_;
  return c.kept_valid && !c.open && c.kept_width == width && c.kept_height == height;
}

void JpegEncoder::start_changed(const Yuv420Image& image, std::span<const OutputSpan> changed) {
  start_frame(image, changed, keeps_frame_of(image.width, image.height));
}

void JpegEncoder::start_frame(const Yuv420Image& image, std::span<const OutputSpan> changed,
                              bool partial) {
  Codec& c = *codec_;
  if (c.open) {
    jpeg_abort_compress(&c.cinfo);
    c.open = false;
  }
  // Until this frame is finished, the kept coefficients are a mix of two frames.
  c.kept_valid = false;
  // Frames of a size mostly stay under a quarter of a byte a pixel; a larger one grows the
  // buffer once, and it stays grown.
  const std::size_t expected = std::size_t(image.width) * image.height / 4 + 4096;
  if (c.buffer.size() < expected) {
    c.buffer.resize(expected);
  }
  if (setjmp(c.failed) != 0) {
    c.fail();
  }
  c.set_up(image);
  c.keep_size_of(image);
  c.remake.assign(std::size_t(c.bands), partial ? 0 : 1);
  for (const OutputSpan& rows : partial ? changed : std::span<const OutputSpan>()) {
    const int begin = std::max(rows.begin, 0), end = std::min(rows.end, image.height);
    for (int band = begin / band_rows; band * band_rows < end; ++band) {
      c.remake[std::size_t(band)] = 1;
    }
  }
  c.open = true;
  c.next_band = 0;
}

void JpegEncoder::Codec::keep_size_of(const Yuv420Image& image) {
  if (kept_width == image.width && kept_height == image.height) {
    return;
  }
  for (int ci = 0; ci < 3; ++ci) {
    const int mcu_blocks = ci == 0 ? 2 : 1;
    kept_across[ci] = round_up(blocks_across[ci], mcu_blocks);
    const std::size_t block_rows = std::size_t(bands) * mcu_blocks;
    kept[ci].assign(std::size_t(kept_across[ci]) * block_rows * DCTSIZE2, 0);
    kept_rows[ci].resize(block_rows);
    for (std::size_t r = 0; r < block_rows; ++r) {
      kept_rows[ci][r] =
          reinterpret_cast<JBLOCKROW>(kept[ci].data() + r * kept_across[ci] * DCTSIZE2);
    }
  }
  kept_width = image.width;
  kept_height = image.height;
}

void JpegEncoder::Codec::set_up(const Yuv420Image& image) {
  cinfo.image_width = JDIMENSION(image.width);
  cinfo.image_height = JDIMENSION(image.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_YCbCr;
  jpeg_set_defaults(&cinfo);  // JFIF, Huffman tables of the standard, no restart markers
  jpeg_set_quality(&cinfo, frame_jpeg_quality, TRUE);  // TRUE: baseline quantisation tables
  cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 2;
  for (int ci = 1; ci < 3; ++ci) {
    cinfo.comp_info[ci].h_samp_factor = cinfo.comp_info[ci].v_samp_factor = 1;
  }
  // The library's own count of each component's blocks.
  bands = (image.height + band_rows - 1) / band_rows;
  for (int ci = 0; ci < 3; ++ci) {
    const int scale = ci == 0 ? 8 : 16;
    blocks_across[ci] = (image.width + scale - 1) / scale;
    blocks_down[ci] = (image.height + scale - 1) / scale;
    table_of[ci] = cinfo.comp_info[ci].quant_tbl_no;
  }
  for (int t = 0; t < 2; ++t) {
    divisors[t] = kernels::quant_divisors(cinfo.quant_tbl_ptrs[t]->quantval);
  }
  // Writes the start of the file; the tables and the scan follow in jpeg_finish_compress.
  jpeg_write_coefficients(&cinfo, handles.data());
}

void JpegEncoder::rows_ready(const Yuv420Image& image, int rows) {
  Codec& c = *codec_;
  if (setjmp(c.failed) != 0) {
    c.fail();
  }
  c.transform_bands(image, std::min(rows, image.height));
}

void JpegEncoder::Codec::transform_bands(const Yuv420Image& image, int rows) {
  // The last band runs past the bottom; it takes the last row again for the rows it lacks.
  while (open && next_band < bands &&
         (!remake[std::size_t(next_band)] || (next_band + 1) * band_rows <= rows ||
          rows == image.height)) {
    if (remake[std::size_t(next_band)]) {
      transform_band(image);
    }
    ++next_band;
  }
}

void JpegEncoder::Codec::transform_band(const Yuv420Image& image) {
  const std::vector<std::uint8_t>* planes[3] = {&image.luma, &image.cb, &image.cr};
  const int chroma_width = (image.width + 1) / 2;
  const int chroma_rows = (image.height + 1) / 2;
  for (int ci = 0; ci < 3; ++ci) {
    const int block_rows = ci == 0 ? 2 : 1;
    const int first_row = next_band * block_rows;
    const int stride = ci == 0 ? image.luma_stride : image.chroma_stride;
    const int last_row = ci == 0 ? image.height - 1 : chroma_rows - 1;
    // Block rows wholly below the image are made up by the library's coder.
    for (int y = 0; y < block_rows && first_row + y < blocks_down[ci]; ++y) {
      const std::uint8_t* rows[DCTSIZE];
      for (int r = 0; r < DCTSIZE; ++r) {
        const int row = std::min((first_row + y) * DCTSIZE + r, last_row);
        rows[r] = planes[ci]->data() + std::size_t(row) * stride;
      }
      transform_row(rows, ci == 0 ? image.width : chroma_width, ci, kept_row(ci, first_row + y));
    }
  }
}

void JpegEncoder::Codec::transform_row(const std::uint8_t* const* rows, int width, int ci,
                                       JBLOCKROW out) {
  const kernels::QuantDivisors& quant = divisors[table_of[ci]];
  const int whole = width / DCTSIZE;
  kernels::transform_blocks(rows, whole, quant, out[0]);
  if (whole == blocks_across[ci]) {
    return;
  }
  const int left = width - whole * DCTSIZE;
  const std::uint8_t* edge_rows[DCTSIZE];
  for (int r = 0; r < DCTSIZE; ++r) {
    std::uint8_t* line = edge_block.data() + r * DCTSIZE;
    std::copy_n(rows[r] + whole * DCTSIZE, left, line);
    std::fill(line + left, line + DCTSIZE, line[left - 1]);
    edge_rows[r] = line;
  }
  kernels::transform_blocks(edge_rows, 1, quant, out[whole]);
}

JBLOCKARRAY JpegEncoder::Codec::access_coefficients(j_common_ptr cinfo, jvirt_barray_ptr array,
                                                    JDIMENSION start_row, JDIMENSION rows,
                                                    boolean writable) {
  Codec& c = of(cinfo);
  for (int ci = 0; ci < 3; ++ci) {
    if (array != c.handles[ci]) {
      continue;
    }
    if (std::size_t(start_row) + rows > c.kept_rows[ci].size()) {
      c.own_reason = "the coder asked for coefficient rows past the image";
      std::longjmp(c.failed, 1);
    }
    return c.kept_rows[ci].data() + start_row;
  }
  return c.library_access(cinfo, array, start_row, rows, writable);
}

std::span<const std::uint8_t> JpegEncoder::finish() {
  Codec& c = *codec_;
  if (setjmp(c.failed) != 0) {
    c.fail();
  }
  if (!c.open) {
    // As the library would refuse a frame never started or already finished.
    throw std::runtime_error("JPEG encoding failed: no frame was started");
  }
  if (c.next_band < c.bands) {
    // The coder would read the bands not yet transformed as they were in the last frame.
    c.own_reason = "the frame's rows were not all handed over";
    c.fail();
  }
  jpeg_finish_compress(&c.cinfo);
  c.open = false;
  c.kept_valid = true;
  return {c.buffer.data(), c.buffer.size() - c.destination.free_in_buffer};
}

}  // namespace zovan::screen
