// The conversion driver: reads one PBM image and writes its raster datastream.
#pragma once

#include <string>

#include "common/output_stream.h"
#include "imagelib/pbm.h"
#include "kernels/kernel_set.h"

// Opens `file` ("-" for standard input) and converts the image in it.
// Throws on bad input, leaving in `out` what was written before the failure.
void convert(const std::string& file, output_stream& out, const kernel_set& kernels);

// Reads one image from `input` and writes its datastream to `out`, its rows
// read and scanned by `kernels`: the header before the first row is read,
// each row line before the next row is read, the end line after the input is
// closed.
void convert_image(pbm_input& input, output_stream& out, const kernel_set& kernels);
