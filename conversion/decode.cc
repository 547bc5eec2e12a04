/*
 * Each loop takes the next raster object from the reader, wraps it in a raster_source and copies
 * its rows to a sink, until read_start finds no more. The input's kind is peeked at before the
 * first read, because the error for an input without rasters names it, and by then the reader has
 * moved on.
 */
#include "conversion/decode.h"

#include "pipeline/copy_rows.h"
#include "raster/raster_source.h"

namespace {

// The error for an input with no raster object in it, which started as
// `kind` announced (nullptr for none known).
conversion_error no_raster_found(const byte_input& input, const file_kind* kind) {
  std::string fault = input.name + ": no raster object found";
  if (kind != nullptr && kind->family != file_family::datastream)
    fault += std::string(": it ") + (kind->family == file_family::pbm ? "looks like " : "is ") +
             kind->name;
  return conversion_error(fault, kind);
}

}  // namespace

void decode_rasters(raster_reader& reader, row_sink& sink) {
  const file_kind* kind = peek_file_kind(reader.input);
  bool found = false;
  while (reader.read_start()) {
    found = true;
    raster_source source(reader);
    copy_rows(source, sink);
  }
  if (!found) throw no_raster_found(reader.input, kind);
}

bool decode_each_raster(raster_reader& reader, const raster_steps& steps) {
  const file_kind* kind = peek_file_kind(reader.input);
  long long number = 0;
  bool all_whole = true;
  for (;;) {
    std::int32_t rows_done = 0;
    bool started = false;
    try {
      if (!reader.read_start()) break;
      started = true;
      ++number;
      raster_source source(reader);
      row_sink* sink = steps.begin(number, reader.raster);
      discarding_sink nowhere;
      copy_rows(source, sink != nullptr ? *sink : nowhere, rows_done);
      steps.end(number, reader.raster, rows_done, nullptr);
    } catch (const raster_error& error) {
      if (reader.input.read_error != 0) throw;
      // A fault inside read_start comes before the count above, so the raster is counted here:
      // after one whole raster, a damaged second start is reported as number 2 with 0 rows.
      if (!started) ++number;
      all_whole = false;
      steps.end(number, reader.raster, rows_done, &error);
    }
  }
  if (number == 0) throw no_raster_found(reader.input, kind);
  return all_whole;
}
