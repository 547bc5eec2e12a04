// A picture the browser decoded (RGBA) to a raster datastream or to a raw PBM
// image, through the 1-bit rule of imagelib/picture.h.
#pragma once

#include <cstdint>

#include "common/output_stream.h"
#include "imagelib/picture.h"
#include "kernels/kernel_set.h"

struct rgba_picture {
  const std::uint8_t* rgba;  // 4 * width * height bytes, row after row
  std::int32_t width;
  std::int32_t height;
};

// Writes the picture's datastream to `out`, its rows scanned by `kernels`.
void convert_picture(const rgba_picture& from, const one_bit_settings& settings, output_stream& out,
                     const kernel_set& kernels);

// Writes the picture as a raw PBM image to `out`, its rows packed by
// `kernels`.
void write_picture_pbm(const rgba_picture& from, const one_bit_settings& settings,
                       output_stream& out, const kernel_set& kernels);
