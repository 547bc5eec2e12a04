// Decoding to files (-d -o ROOT): raster N of a document, counting every
// begin line from 1, goes to ROOT-NNN.pbm or ROOT-NNN.png, and decoding goes
// on past damage.
#pragma once

#include <string>

#include "conversion/decode.h"

// Where a decoding mode tells of a damaged raster while it goes on: one line.
using damage_report = void (*)(const std::string& message);

// Where the rasters go: ROOT-001.pbm, ..., ROOT-1000.pbm, or .png.
struct raster_files {
  std::string root;
  bool png = false;
};

// The file raster `number` goes to.
std::string raster_file_name(const raster_files& files, long long number);

// Writes each raster of the reader's input to its file, replacing a file of
// that name. A raster damaged in its rows leaves a file of the rows decoded
// whole, if any; a file is written beside its name and renamed when it is
// done. Each damaged raster, and each a PNG cannot hold (one of no rows or
// columns), is told to `report`. Returns whether every raster was written
// whole; throws if none was found, or if the input cannot be read or a file
// cannot be written.
bool extract_rasters(raster_reader& reader, const raster_files& files, damage_report report);
