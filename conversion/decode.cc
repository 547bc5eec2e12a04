#include "conversion/decode.h"

#include <optional>

void decode_rasters(raster_reader& reader, output_stream& out) {
  const file_kind* kind = peek_file_kind(reader.input);
  pbm_writer writer{out};
  bool found = false;
  while (reader.read_start()) {
    found = true;
    std::int32_t rows_done = 0;
    decode_raster(reader, &writer, rows_done);
  }
  if (!found) throw no_raster_found(reader.input, kind);
}

void decode_raster(raster_reader& reader, pbm_writer* writer, std::int32_t& rows_done) {
  const raster_object& raster = reader.raster;
  rows_done = 0;
  row_buffer packed;
  if (raster.cols > 0) {
    try {
      packed = pbm_allocrow_packed(raster.cols, DECODE_SLACK);
    } catch (const pbm_error& error) {
      reader.fail(error.what());
    }
  }
  if (writer != nullptr) writer->write_header(raster.cols, raster.rows);
  if (raster.cols > 0) {
    for (std::int32_t row = 0; row < raster.rows; ++row) {
      unsigned char* in_place = writer != nullptr ? writer->row_room(DECODE_SLACK) : nullptr;
      reader.read_row(row, in_place != nullptr ? in_place : packed.get());
      if (in_place != nullptr) {
        writer->commit_row();
      } else if (writer != nullptr) {
        writer->write_row(packed.get());
      }
      rows_done = row + 1;
    }
  } else {
    rows_done = raster.rows;  // rows of no columns hold nothing to decode
  }
  reader.read_end();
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
      std::optional<pbm_writer> writer;
      if (output_stream* out = steps.begin(number, reader.raster); out != nullptr)
        writer.emplace(pbm_writer{*out});
      decode_raster(reader, writer ? &*writer : nullptr, rows_done);
      steps.end(number, reader.raster, rows_done, nullptr);
    } catch (const raster_error& error) {
      if (reader.input.read_error != 0) throw;
      if (!started) ++number;
      all_whole = false;
      steps.end(number, reader.raster, rows_done, &error);
    }
  }
  if (number == 0) throw no_raster_found(reader.input, kind);
  return all_whole;
}

no_raster_error no_raster_found(const byte_input& input, const file_kind* kind) {
  std::string fault = "no raster object found";
  if (kind != nullptr && kind->family != file_family::datastream)
    fault += ": " + what_it_is(*kind, input, true);
  return no_raster_error(input.name, fault);
}
