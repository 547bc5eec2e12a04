#include "raster/row_encoder.h"

#include "raster/raster_format.h"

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
    put_char(out, ' ');
    put_char(out, '|');
    put_char(out, '\n');
    state = run_state{};
  }
}

// Every byte but the last is scanned in bulk; the last, full or partial, goes
// through add_byte with the run still open, which ends the line.
void encode_row_with(const kernel_set& kernels, output_stream& out, const unsigned char* row,
                     std::int32_t cols) {
  if (cols <= 0) return;
  const std::size_t last = (static_cast<std::size_t>(cols) - 1) / 8;
  run_state state = kernels.scan_row(out, row, last);

  // The last byte keeps its pixels in the high bits and zeros below them.
  unsigned last_byte = 0;
  for (std::size_t i = 8 * last; i < static_cast<std::size_t>(cols); ++i)
    last_byte = (last_byte << 1) | (row[i] & 1);
  last_byte <<= 8 - (static_cast<std::size_t>(cols) - 8 * last);
  add_byte(state, out, static_cast<std::uint8_t>(last_byte), true);
}

void encode_packed_row_with(const kernel_set& kernels, output_stream& out,
                            const unsigned char* packed, std::int32_t cols) {
  if (cols <= 0) return;
  const std::size_t last = (static_cast<std::size_t>(cols) - 1) / 8;
  run_state state = kernels.scan_packed_row(out, packed, last);
  const unsigned pixels_in_last = static_cast<unsigned>(cols) - 8 * static_cast<unsigned>(last);
  const auto last_byte = static_cast<std::uint8_t>(packed[last] & (0xFF00u >> pixels_in_last));
  add_byte(state, out, last_byte, true);
}

void encode_row(output_stream& out, const unsigned char* row, std::int32_t cols) {
  encode_row_with(best_kernel_set(), out, row, cols);
}
