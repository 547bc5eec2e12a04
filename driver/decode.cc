/*
 * Turns the raster objects of one input into raw PBM images. One loop stops at the first damaged
 * raster; the other passes each outcome to the caller's callbacks and goes on. Both keep a single
 * reader over the input and alternate between reading a raster's start and decoding its rows, so
 * rows are read only after a start was read whole. A nonzero read_error ends either loop, since no
 * later raster could be reached.
 */
#include "driver/decode.h"

#include "format/datastream.h"
#include "imagelib/pbm.h"

void decode(const std::string& file, output_stream& out, const kernel_set& kernels) {
  byte_input input = open_input(file.c_str());
  map_output_pages(out, input.file_size);
  try {
    decode_rasters(input, out, kernels);
  } catch (const no_raster_error&) {
    // no_raster_error is a raster_error too: without this earlier handler it would gain the -o
    // advice below, which cannot help here.
    throw;
  } catch (const raster_error& error) {
    if (input.read_error != 0) throw;
    // Decoding stops at the first fault here; -o goes on past it.
    throw raster_error(input.name, error.fault() + " (use -o ROOT to keep every other raster)");
  }
  close_input(input);
}

void decode_rasters(byte_input& input, output_stream& out, const kernel_set& kernels) {
  const file_kind* kind = peek_file_kind(input);
  raster_reader reader{input, kernels};
  raster_object raster;
  bool found = false;
  while (read_raster_start(reader, raster)) {
    found = true;
    std::int32_t rows_done = 0;
    decode_raster(reader, raster, &out, rows_done);
  }
  if (!found) throw no_raster_found(input, kind);
}

void decode_raster(raster_reader& reader, const raster_object& raster, output_stream* out,
                   std::int32_t& rows_done) {
  rows_done = 0;
  row_buffer packed;
  if (raster.cols > 0) {
    try {
      packed = pbm_allocrow_packed(raster.cols, DECODE_SLACK);
    } catch (const pbm_error& error) {
      fail_at_line(reader, error.what());
    }
  }
  if (out != nullptr) pbm_writepbminit(*out, raster.cols, raster.rows);
  if (raster.cols > 0) {
    for (std::int32_t row = 0; row < raster.rows; ++row) {
      // Rows go straight into room the output offers; `packed` serves when it offers none or there
      // is no output.
      unsigned char* in_place =
          out != nullptr ? pbm_rowroom_packed(*out, raster.cols, DECODE_SLACK) : nullptr;
      unsigned char* to = in_place != nullptr ? in_place : packed.get();
      read_raster_row(reader, raster, row, to);
      if (out != nullptr) pbm_writepbmrow_packed(*out, to, raster.cols);
      // Counted after the write: a fault in row 5 leaves 5, for rows 0 to 4.
      rows_done = row + 1;
    }
  } else {
    rows_done = raster.rows;  // rows of no columns hold nothing to decode
  }
  read_raster_end(reader, raster);
}

bool decode_each_raster(byte_input& input, const kernel_set& kernels, const raster_steps& steps) {
  const file_kind* kind = peek_file_kind(input);
  raster_reader reader{input, kernels};
  long long number = 0;
  bool all_whole = true;
  for (raster_object raster;;) {
    std::int32_t rows_done = 0;
    bool started = false;
    try {
      if (!read_raster_start(reader, raster)) break;
      started = true;
      ++number;
      decode_raster(reader, raster, steps.begin(number, raster), rows_done);
      steps.end(number, raster, rows_done, nullptr);
    } catch (const raster_error& error) {
      if (input.read_error != 0) throw;
      // A fault in the start came before the count above. Counting it here keeps later numbers
      // right: after a bad second start, the next raster is still 3.
      if (!started) ++number;
      all_whole = false;
      steps.end(number, raster, rows_done, &error);
    }
  }
  if (number == 0) throw no_raster_found(input, kind);
  return all_whole;
}

no_raster_error no_raster_found(const byte_input& input, const file_kind* kind) {
  std::string fault = "no raster object found";
  if (kind != nullptr && kind->family != file_family::datastream)
    fault += ": " + what_it_is(*kind, input, true);
  return no_raster_error(input.name, fault);
}
