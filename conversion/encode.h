// Encoding: one PBM image to its raster datastream, a row at a time. Every
// driver (the command line, the page, the fuzz targets and the benchmarks)
// runs this loop.
#pragma once

#include "common/output_stream.h"
#include "imagelib/pbm.h"

// Reads one image from `reader` and writes its datastream to `out`, its rows
// scanned by the reader's kernel set: the header before the first row is
// read, each row line before the next row is read, the end line after the
// input is closed. Throws on bad input, leaving in `out` what was written
// before the failure. On an input of several images, the next starts where
// this one ended.
void convert_image(pbm_reader& reader, output_stream& out);
