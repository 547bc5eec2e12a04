// The conversion driver: reads one PBM image and writes its raster datastream.
#pragma once

#include "common/output_stream.h"

// Takes the command line, reads the image one row at a time and writes the
// datastream to `out`: the header before the first row is read, each row line
// before the next row is read, the end line after the input is closed.
// Throws pbm_error on wrong usage or bad input, leaving in `out` what was
// written before the failure.
void convert(int argc, char** argv, output_stream& out);
