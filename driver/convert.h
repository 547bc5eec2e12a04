// The conversion driver: reads one PBM image and writes its raster datastream.
#pragma once

#include "common/output_stream.h"
#include "imagelib/pbm.h"
#include "raster/row_encoder.h"

// Takes the command line, opens the input and converts it with the best
// kernel set the processor runs. Throws pbm_error on wrong usage or bad input,
// leaving in `out` what was written before the failure.
void convert(int argc, char** argv, output_stream& out);

// Reads one image from `input` and writes its datastream to `out`, its rows
// read and scanned by `kernels`: the header before the first row is read, each
// row line before the next row is read, the end line after the input is
// closed. The loop the program runs; the tests and fuzz checks run it too.
void convert_image(pbm_input& input, output_stream& out, const kernel_set& kernels);
