// Listing the rasters of ATK data (-d --list): one line each, with what its
// header declares and whether it decodes whole.
#pragma once

#include <string>

#include "common/output_stream.h"
#include "raster/raster_reader.h"

// Writes, with the first raster, a line of headings, then a line for each
// raster of the reader's input in order: its number, the line of its begin
// line, its id, width, height, "ok" or "damaged", and the details (its
// fault, a scale or subraster out of the ordinary). Decodes every row to
// tell, writing none. Returns whether every raster was whole; throws if none
// was found or the input cannot be read.
bool list_rasters(raster_reader& reader, output_stream& out);
