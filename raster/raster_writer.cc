#include "raster/raster_writer.h"

#include "format/datastream.h"
#include "format/packed_row.h"

void write_raster_header(output_stream& out, std::int32_t cols, std::int32_t rows) {
  put_text(out, RASTER_BEGIN_TEXT);
  put_decimal(out, RASTER_OBJECT_ID);
  put_text(out, "}\n");

  const long long fields[] = {
      RASTER_VERSION, RASTER_OPTIONS, RASTER_SCALE, RASTER_SCALE, 0, 0, cols, rows};
  for (const long long& field : fields) {
    if (&field != fields) put_char(out, ' ');
    put_decimal(out, field);
  }
  put_char(out, '\n');

  put_text(out, "bits ");
  put_decimal(out, RASTER_OBJECT_ID);
  put_char(out, ' ');
  put_decimal(out, cols);
  put_char(out, ' ');
  put_decimal(out, rows);
  put_char(out, '\n');
}

void write_raster_trailer(output_stream& out) {
  put_text(out, RASTER_END_TEXT);
  put_char(out, ' ');
  put_decimal(out, RASTER_OBJECT_ID);
  put_text(out, "}\n");
}

void add_byte(run_state& state, output_stream& out, std::uint8_t byte, bool end_of_row) {
  if (state.count <= 0) {
    state.byte = byte;
    state.count = 1;
  } else if (byte == state.byte) {
    ++state.count;
  } else {
    write_run(out, state.byte, static_cast<std::uint32_t>(state.count));
    state.byte = byte;
    state.count = 1;
  }
  if (end_of_row) {
    write_run(out, state.byte, static_cast<std::uint32_t>(state.count));
    put_text(out, ROW_TERMINATOR);
    state = run_state{};
  }
}

// A full byte goes on only when the next pixel comes, so that the row's
// last byte, full or not, is the one that ends the line.
void encode_row(output_stream& out, const unsigned char* row, std::int32_t cols) {
  run_state state;
  unsigned accumulator = 0;
  int bits = 0;
  for (std::int32_t i = 0; i < cols; ++i) {
    if (bits > 7) {
      add_byte(state, out, static_cast<std::uint8_t>(accumulator), false);
      accumulator = 0;
      bits = 0;
    }
    accumulator = (accumulator << 1 | (row[i] & 1u)) & 0xFF;
    ++bits;
  }
  if (bits > 0) add_byte(state, out, static_cast<std::uint8_t>(accumulator << (8 - bits)), true);
}

// Every byte but the last is scanned in bulk; the last, full or partial, goes
// through add_byte with the run still open, which ends the line.
void encode_packed_row(output_stream& out, const unsigned char* packed, std::int32_t cols,
                       const kernel_set& kernels) {
  if (cols <= 0) return;
  const std::size_t last = packed_size(cols) - 1;
  run_state state = kernels.scan_packed_row(out, packed, last);
  add_byte(state, out, packed[last] & last_byte_mask(cols), true);
}

void raster_writer::begin(const image_header& header) {
  cols_ = header.cols;
  write_raster_header(out_, header.cols, header.rows);
}

void raster_writer::write_row(const std::uint8_t* row) {
  encode_packed_row(out_, row, cols_, kernels_);
}

void raster_writer::end() {
  write_raster_trailer(out_);
}
