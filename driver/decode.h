// The decoding driver: reads ATK data and writes each raster in it as a PBM
// image, on standard output (-d), to a file each (-d -o) or only as a list
// (-d --list).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/byte_input.h"
#include "common/output_stream.h"
#include "imagelib/file_kinds.h"
#include "kernels/kernel_set.h"
#include "raster/raster_reader.h"

// Where a decoding mode tells of a damaged raster while it goes on: one line.
using damage_report = void (*)(const std::string& message);

// Opens `file` ("-" for standard input) and writes, for every raster object
// in it, in order, one raw PBM image. Throws on an unreadable input or bad
// ATK data, leaving in `out` the images and rows decoded whole before the
// fault.
void decode(const std::string& file, output_stream& out, const kernel_set& kernels);

// Decodes every raster object of `input` to `out`, the rows' codes through
// `kernels`; the loop decode() runs.
void decode_rasters(byte_input& input, output_stream& out, const kernel_set& kernels);

// Decodes the rows of `raster`, whose start was just read, and reads its end
// line: to `out` as a raw PBM image (the header, then each row as soon as it
// is whole), or, without `out`, only to check them. The row is allocated
// before anything of the image is written. Throws raster_error at a fault,
// `rows_done` then saying how many rows went out whole.
void decode_raster(raster_reader& reader, const raster_object& raster, output_stream* out,
                   std::int32_t& rows_done);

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

// Decodes every raster of `input`, going on past damage. Returns whether
// every raster was whole; throws if none was found or the input cannot be
// read.
bool decode_each_raster(byte_input& input, const kernel_set& kernels, const raster_steps& steps);

// An input with no raster object in it.
class no_raster_error : public raster_error {
 public:
  using raster_error::raster_error;
};

// The error for an input with no raster object in it, which started as
// `kind` announced (nullptr for none known).
no_raster_error no_raster_found(const byte_input& input, const file_kind* kind);
