// Decoding: the raster objects of ATK data back to raw PBM images, all to
// one stream (stopping at the first fault), or each to a place of its own
// going on past damage, which writing to files (extract.h) and the listing
// (listing.h) are made of. Every driver runs these loops.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/output_stream.h"
#include "imagelib/file_kinds.h"
#include "imagelib/pbm.h"
#include "raster/raster_reader.h"

// An input with no raster object in it: the one fault that is not in a
// raster, so that no raster was kept either way.
class no_raster_error : public raster_error {
 public:
  using raster_error::raster_error;
};

// Writes, for every raster object of the reader's input, in order, one raw
// PBM image to `out`. Throws raster_error at the first fault or read error,
// leaving in `out` the images and rows decoded whole before it, and
// no_raster_error if there was no raster object.
void decode_rasters(raster_reader& reader, output_stream& out);

// Decodes the rows of the reader's raster, whose start was just read, and
// reads its end line: through `writer` as a raw PBM image (the header, then each row as
// soon as it is whole), or, without one, only to check them. The row is
// allocated before anything of the image is written. Throws raster_error at
// a fault, `rows_done` then saying how many rows went out whole.
void decode_raster(raster_reader& reader, pbm_writer* writer, std::int32_t& rows_done);

// What decode_each_raster does with each raster, numbered from 1 in
// document order, every begin line counted.
struct raster_steps {
  // Where the image of a raster whose start was read whole goes, or nullptr
  // to decode it only.
  std::function<output_stream*(long long number, const raster_object& raster)> begin;
  // What became of a raster: `fault` is null if it was whole, and `rows_done`
  // rows went out whole. For a fault in its start, `begin` was not called.
  std::function<void(long long number, const raster_object& raster, std::int32_t rows_done,
                     const raster_error* fault)>
      end;
};

// Decodes every raster of the reader's input, going on past damage. Returns
// whether every raster was whole; throws no_raster_error if none was found,
// and raster_error at a read error, which nothing goes on past.
bool decode_each_raster(raster_reader& reader, const raster_steps& steps);

// The error for an input with no raster object in it, which started as
// `kind` announced (nullptr for none known).
no_raster_error no_raster_found(const byte_input& input, const file_kind* kind);
