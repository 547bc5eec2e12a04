// A picture the browser decoded, as 1-bit rows: RGBA pixels, eight bits a
// channel with straight (not premultiplied) alpha, turned into rows packed
// eight pixels a byte, leftmost in the high bit, 1 for black. docs/design.md
// states the rule exactly, for anyone to reproduce the bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imagelib/pbm.h"
#include "kernels/kernel_set.h"

enum class one_bit_method { threshold, floyd_steinberg, atkinson };

struct one_bit_settings {
  int threshold = 128;  // black where the grey level is below it, 0 to 256
  one_bit_method method = one_bit_method::threshold;
  bool invert = false;  // black and white swapped, after all else
};

// A channel `c` of alpha `a` composited over white: (c * a + 255 * (255 -
// a) + 127) / 255. The quotient of x up to 65535 by 255 is (x * 0x8081) >>
// 23 exactly, which spares a division a channel.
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
constexpr int grey_of_sum(std::uint32_t sum) {
  return static_cast<int>((static_cast<std::uint64_t>(sum + 500) * 4294968u) >> 32);
}

// A pixel's grey level, 0 (black) to 255 (white): each channel composited
// over white, then (299 R' + 587 G' + 114 B' + 500) / 1000.
constexpr int grey_level(int r, int g, int b, int a) {
  return grey_of_sum(luma_sum(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(g),
                              static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(a)));
}

// Turns a picture `width` pixels wide into 1-bit rows, top row first. Error
// diffusion carries each row's errors into the next two, so rows must come
// in order. Throws pbm_error if there is no memory for its rows.
class one_bit_rows {
 public:
  // Rows are packed by `kernels`.
  one_bit_rows(std::int32_t width, const one_bit_settings& settings, const kernel_set& kernels);

  // Writes the packed row of `rgba` (4 * width bytes) to `packed`
  // ((width + 7) / 8 bytes).
  void convert_row(const std::uint8_t* rgba, std::uint8_t* packed);

 private:
  std::int32_t width_;
  one_bit_settings settings_;
  const kernel_set& kernels_;
  // Error diffusion's carried errors, in sixteenths of a grey level, for
  // this row and the two below; two spare entries each side, so that no
  // neighbour needs a bounds check.
  row_buffer errors_;
  row_buffer greys_;

  std::int32_t* errors() { return reinterpret_cast<std::int32_t*>(errors_.get()); }
};
