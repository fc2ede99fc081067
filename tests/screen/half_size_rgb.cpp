#include "half_size_rgb.h"

#include "screen/half_size_lanczos.h"
#include "screen/lanczos_kernels.h"
#include "screen/vertical_kernels.h"

namespace zovan::test {

const RgbImage& HalfSizeRgb::resize(std::span<const std::uint8_t> bgra, int width, int height) {
  screen::check_half_size_input(bgra.size(), width, height);
  if (!plan_ || width != plan_->in_width || height != plan_->in_height) {
    plan_ = std::make_shared<const screen::HalfSizePlan>(screen::plan_half_size(width, height));
    ring_.prepare(plan_);
    rgb_ = {plan_->out_width, plan_->out_height, {}};
    rgb_.pixels.resize(std::size_t(rgb_.width) * rgb_.height * 3);
  }
  const std::size_t stride = std::size_t(rgb_.width) + screen::kernels::row_overrun;
  planes_.resize(3 * stride);
  ring_.start(bgra.data());
  for (int y = 0; y < rgb_.height; ++y) {
    screen::kernels::blend_row(ring_.inputs_of(y, 0), ring_.stride(), plan_->vertical.count[y],
                               plan_->vertical.weights_of(y), rgb_.width, planes_.data(), stride);
    std::uint8_t* out = rgb_.pixels.data() + std::size_t(y) * rgb_.width * 3;
    for (int x = 0; x < rgb_.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        out[3 * x + c] = planes_[c * stride + x];
      }
    }
  }
  return rgb_;
}

}  // namespace zovan::test
