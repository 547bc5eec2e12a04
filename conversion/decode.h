// Decoding: the raster objects of ATK data back to images, all into one
// sink (stopping at the first fault), or each to a place of its own going on
// past damage, which writing to files (extract.h) and the listing
// (listing.h) are made of. Every driver runs these loops.
#pragma once

#include <cstdint>
#include <functional>

#include "conversion/conversion_error.h"
#include "pipeline/image_rows.h"
#include "raster/raster_reader.h"

// Runs every raster object of the reader's input, in order, into `sink`, one
// image after another. Throws raster_error at the first fault or read error,
// leaving in the sink the images and rows decoded whole before it, and
// conversion_error if there was no raster object.
void decode_rasters(raster_reader& reader, row_sink& sink);

// What decode_each_raster does with each raster, numbered from 1 in
// document order, every begin line counted.
struct raster_steps {
  // Where the image of a raster whose start was read whole goes, or nullptr
  // to decode it only.
  std::function<row_sink*(long long number, const raster_object& raster)> begin;
  // What became of a raster: `fault` is null if it was whole, and `rows_done`
  // rows went out whole. For a fault in its start, `begin` was not called.
  std::function<void(long long number, const raster_object& raster, std::int32_t rows_done,
                     const raster_error* fault)>
      end;
};

// Decodes every raster of the reader's input, going on past damage. Returns
// whether every raster was whole; throws conversion_error if none was found,
// and raster_error at a read error, which nothing goes on past.
bool decode_each_raster(raster_reader& reader, const raster_steps& steps);
