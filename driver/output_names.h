// The names -o gives the files it writes: a file, a root that numbered
// names grow from, or a folder that takes names after the input.
#pragma once

#include <string>

#include "conversion/extract.h"
#include "driver/options.h"

// The datastream's file when encoding with -o OUTPUT: OUTPUT itself, or,
// where OUTPUT is a folder (or ends in a slash), a file in it named after
// the input: -o out/ photo.png gives out/photo.atk.
std::string datastream_file_name(const std::string& output, const std::string& input);

// Where -d -o ROOT puts the rasters of `input`: ROOT-NNN.pbm (or .png, as
// `format` says); a ROOT that ends in .pbm or .png is not repeated (-o
// pic.png gives pic-001.png); a ROOT that is a folder (or ends in a slash,
// and is then made) holds files named after the input (out/letter-001.pbm).
// Throws output_error if the folder cannot be made.
raster_files raster_files_for(const std::string& root, const std::string& input,
                              image_format format);
