// Listing the rasters of ATK data (-d --list): one line each, with what its
// header declares and whether it decodes whole.
#pragma once

#include <string>

#include "common/byte_input.h"
#include "common/output_stream.h"
#include "kernels/kernel_set.h"

// Writes a header line, then a line for each raster of `input` in order: its
// number, the line of its begin line, its id, width, height, horizontal and
// vertical scale, subraster, and "ok" or its fault. Decodes every row to
// tell, writing none. Returns whether every raster was whole; throws if none
// was found or the input cannot be read.
bool list_rasters(byte_input& input, output_stream& out, const kernel_set& kernels);

// Opens `file` ("-" for standard input) and lists its rasters.
bool list(const std::string& file, output_stream& out, const kernel_set& kernels);
