// The first step of a picture to 1-bit: each pixel's grey level, from its
// red, green, blue and alpha.
#pragma once

#include <cstdint>

#include "pipeline/image_rows.h"

// A channel `c` of alpha `a` composited over white: (c * a + 255 * (255 - a) +
// 127) / 255. The quotient of x up to 65535 by 255 is (x * 0x8081) >> 23
// exactly, which spares a division a channel.
constexpr std::uint32_t over_white(std::uint32_t c, std::uint32_t a) {
  return ((c * a + 255 * (255 - a) + 127) * 0x8081u) >> 23;
}

// 299 R' + 587 G' + 114 B' of a pixel's channels over white: 1000 times its
// grey level, before rounding.
constexpr std::uint32_t luma_sum(std::uint32_t r, std::uint32_t g, std::uint32_t b,
                                 std::uint32_t a) {
  return 299 * over_white(r, a) + 587 * over_white(g, a) + 114 * over_white(b, a);
}

// The grey level of a luma sum, (sum + 500) / 1000, by a multiply and a
// shift, exact for every sum a pixel can have.
constexpr std::uint8_t grey_of_sum(std::uint32_t sum) {
  return static_cast<std::uint8_t>((static_cast<std::uint64_t>(sum + 500) * 4294968u) >> 32);
}

// A pixel's grey level, 0 (black) to 255 (white): each channel composited
// over white, then (299 R' + 587 G' + 114 B' + 500) / 1000.
constexpr int grey_level(int r, int g, int b, int a) {
  return grey_of_sum(luma_sum(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(g),
                              static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(a)));
}

// RGBA rows to grey ones; grey and packed rows pass as they are.
class grey_levels final : public row_filter {
 public:
  using row_filter::row_filter;

  image_header read_header() override;
  const std::uint8_t* read_row(std::uint8_t* room) override;

 private:
  bool converts_ = false;
  std::int32_t cols_ = 0;
  row_buffer greys_;
};
