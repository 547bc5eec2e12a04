// The decoding driver: reads ATK data and writes each raster in it as a PBM
// image.
#pragma once

#include <string>

#include "common/byte_input.h"
#include "common/output_stream.h"
#include "kernels/kernel_set.h"

// Opens `file` ("-" for standard input) and writes, for every raster object
// in it, in order, one raw PBM image. Throws on an unreadable input or bad
// ATK data, leaving in `out` the images and rows decoded whole before the
// fault.
void decode(const std::string& file, output_stream& out, const kernel_set& kernels);

// Decodes every raster object of `input` to `out`, the rows' codes through
// `kernels`; the loop decode() runs.
void decode_rasters(byte_input& input, output_stream& out, const kernel_set& kernels);
