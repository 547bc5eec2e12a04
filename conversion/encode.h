// Encoding: one image, a PBM image or a picture, to its raster datastream, a
// row at a time. Every driver (the command line, the page, the fuzz targets
// and the benchmarks) runs this loop.
#pragma once

#include <memory>
#include <string>

#include "common/byte_input.h"
#include "common/output_stream.h"
#include "conversion/conversion_error.h"
#include "kernels/kernel_set.h"
#include "onebit/one_bit_settings.h"
#include "pipeline/image_rows.h"

// The source for the image `input` holds, chosen by its first bytes: a PBM
// image's reader, or a picture's. Throws conversion_error for an input that
// is no image this build reads.
std::unique_ptr<row_source> open_image(byte_input input, const kernel_set& kernels);

// Runs `source` into `sink`, a picture's rows made 1-bit by `settings`
// (a PBM image's are inverted, if asked, and otherwise go as they are).
// Returns what the source had to tell ("3 more frames..."), or "".
std::string convert_rows(row_source& source, const one_bit_settings& settings,
                         const kernel_set& kernels, row_sink& sink);

// Reads one image from `input` and writes its datastream to `out`, its rows
// scanned by `kernels`: the header before the first row is read, each row
// line before the next row is read, the end line after the input is closed.
// Throws on bad input, leaving in `out` what was written before the failure.
// On an input of several PBM images, the next starts where this one ended.
// Returns what the source had to tell, or "".
std::string encode_image(byte_input input, const one_bit_settings& settings,
                         const kernel_set& kernels, output_stream& out);
