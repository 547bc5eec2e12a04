// The decoding driver: reads ATK data and writes each raster in it as a PBM
// image.
#pragma once

#include "common/output_stream.h"
#include "imagelib/pbm.h"

// Takes "-d" and "--decode" out of the options (those before "--"), lowering
// *argc; returns whether there was one.
bool take_decode_option(int* argc, char** argv);

// Takes the command line as convert() does, reads the named file or standard
// input and writes, for every raster object in it, in order, one raw PBM
// image. Throws pbm_error on wrong usage or an unreadable input and
// raster_error on bad ATK data, leaving in `out` the images and rows
// decoded whole before the fault.
void decode(int argc, char** argv, output_stream& out);

// Decodes every raster object of `input` to `out`; the loop decode() runs.
void decode_rasters(pbm_input& input, output_stream& out);
