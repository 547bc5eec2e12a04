#include "imagelib/picture.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "format/packed_row.h"

namespace {

constexpr std::int32_t MARGIN = 2;

}  // namespace

one_bit_rows::one_bit_rows(std::int32_t width, const one_bit_settings& settings,
                           const kernel_set& kernels)
    : width_(std::max(width, 0)), settings_(settings), kernels_(kernels) {
  settings_.threshold = std::clamp(settings_.threshold, 0, 256);
  if (width_ > INT32_MAX - 2 * MARGIN)
    throw pbm_error("a picture " + std::to_string(width_) + " pixels wide is too wide");
  const std::size_t row = static_cast<std::size_t>(width_) + 2 * MARGIN;
  greys_ = pm_allocrow(width_, 1);
  if (settings_.method != one_bit_method::threshold) {
    errors_ = pm_allocrow(static_cast<int>(row), 3 * sizeof(std::int32_t));
    std::fill(errors(), errors() + 3 * row, 0);
  }
}

// Error diffusion, left to right on every row: a pixel's value is 16 times
// its grey level plus the error carried to it, in sixteenths; it is black
// below 16 times the threshold, and what it misses by, e, goes on to its
// neighbours, each share rounded down. Floyd-Steinberg: 7e/16 to the right,
// 3e/16, 5e/16 and e/16 below left, below and below right. Atkinson: e/8 to
// each of the two on the right, the three below and the one two below.
void one_bit_rows::convert_row(const std::uint8_t* rgba, std::uint8_t* packed) {
  std::uint8_t* black = greys_.get();
  const int threshold = settings_.threshold;
  if (settings_.method == one_bit_method::threshold) {
    // A grey level below the threshold is a luma sum below this.
    const auto below = static_cast<std::uint32_t>(std::max(1000 * threshold - 500, 0));
    std::int32_t x = 0;
    // Most pictures are opaque: where a stretch of them is, each channel is
    // its own value over white, and the loop has no alpha to work in.
    constexpr std::int32_t STRETCH = 16;
    for (; x + STRETCH <= width_; x += STRETCH, rgba += 4 * STRETCH) {
      unsigned all_alpha = 0xFF;
      for (std::int32_t k = 0; k < STRETCH; ++k)
        all_alpha &= rgba[4 * k + 3];
      if (all_alpha == 0xFF) {
        for (std::int32_t k = 0; k < STRETCH; ++k) {
          const std::uint32_t sum =
              299u * rgba[4 * k] + 587u * rgba[4 * k + 1] + 114u * rgba[4 * k + 2];
          black[x + k] = sum < below;
        }
      } else {
        for (std::int32_t k = 0; k < STRETCH; ++k)
          black[x + k] =
              luma_sum(rgba[4 * k], rgba[4 * k + 1], rgba[4 * k + 2], rgba[4 * k + 3]) < below;
      }
    }
    for (; x < width_; ++x, rgba += 4)
      black[x] = luma_sum(rgba[0], rgba[1], rgba[2], rgba[3]) < below;
  } else {
    for (std::int32_t x = 0; x < width_; ++x, rgba += 4)
      black[x] = static_cast<std::uint8_t>(grey_level(rgba[0], rgba[1], rgba[2], rgba[3]));
    const std::size_t row = static_cast<std::size_t>(width_) + 2 * MARGIN;
    std::int32_t* here = errors() + MARGIN;
    std::int32_t* below = here + row;
    std::int32_t* two_below = below + row;
    const bool atkinson = settings_.method == one_bit_method::atkinson;
    for (std::int32_t x = 0; x < width_; ++x) {
      const std::int32_t value = 16 * black[x] + here[x];
      black[x] = value < 16 * threshold;
      const std::int32_t e = value - (black[x] ? 0 : 16 * 255);
      if (atkinson) {
        const std::int32_t share = e >> 3;
        here[x + 1] += share;
        here[x + 2] += share;
        below[x - 1] += share;
        below[x] += share;
        below[x + 1] += share;
        two_below[x] += share;
      } else {
        here[x + 1] += (7 * e) >> 4;
        below[x - 1] += (3 * e) >> 4;
        below[x] += (5 * e) >> 4;
        below[x + 1] += e >> 4;
      }
    }
    // The rows move up one; the new bottom row starts clear.
    std::memmove(errors(), errors() + row, 2 * row * sizeof(std::int32_t));
    std::fill(errors() + 2 * row, errors() + 3 * row, 0);
  }
  pack_pixels(kernels_, black, packed, width_);
  if (settings_.invert && width_ > 0) {
    const std::size_t bytes = packed_size(width_);
    for (std::size_t k = 0; k < bytes; ++k)
      packed[k] = static_cast<std::uint8_t>(~packed[k]);
    packed[bytes - 1] &= last_byte_mask(width_);
  }
}
