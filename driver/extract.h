// Decoding to files (-d -o ROOT): raster N of a document, counting every
// begin line from 1, goes to ROOT-NNN.pbm, and decoding goes on past damage.
#pragma once

#include <string>

#include "common/byte_input.h"
#include "driver/decode.h"
#include "kernels/kernel_set.h"

// The file raster `number` goes to: ROOT-001.pbm, ..., ROOT-1000.pbm.
std::string raster_file_name(const std::string& root, long long number);

// Writes each raster of `input` to its file, replacing a file of that name.
// A raster damaged in its rows leaves a file of the rows decoded whole, if
// any; a file is written beside its name and renamed when it is done. Each
// damaged raster is told to `report`. Returns whether every raster was
// whole; throws if none was found, or if the input cannot be read or a file
// cannot be written.
bool extract_rasters(byte_input& input, const std::string& root, const kernel_set& kernels,
                     damage_report report);

// Opens `file` ("-" for standard input) and extracts its rasters.
bool extract(const std::string& file, const std::string& root, const kernel_set& kernels,
             damage_report report);
