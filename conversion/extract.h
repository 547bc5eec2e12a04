// Decoding to files (-d -o ROOT): raster N of a document, counting every
// begin line from 1, goes to ROOT-NNN.pbm, and decoding goes on past damage.
#pragma once

#include <string>

#include "conversion/decode.h"

// Where a decoding mode tells of a damaged raster while it goes on: one line.
using damage_report = void (*)(const std::string& message);

// The file raster `number` goes to: ROOT-001.pbm, ..., ROOT-1000.pbm.
std::string raster_file_name(const std::string& root, long long number);

// Writes each raster of the reader's input to its file, replacing a file of
// that name. A raster damaged in its rows leaves a file of the rows decoded
// whole, if any; a file is written beside its name and renamed when it is done. Each
// damaged raster is told to `report`. Returns whether every raster was
// whole; throws if none was found, or if the input cannot be read or a file
// cannot be written.
bool extract_rasters(raster_reader& reader, const std::string& root, damage_report report);
