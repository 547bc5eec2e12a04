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

void encode_row(output_stream& out, const unsigned char* row, std::int32_t cols) {
  run_state state;
  unsigned accumulator = 0;
  int bits = 0;
  // A full byte goes on only when the next pixel arrives, so the row's last
  // byte, full or partial, is the one that carries end_of_row.
  for (std::int32_t i = 0; i < cols; ++i) {
    if (bits > 7) {
      add_byte(state, out, static_cast<std::uint8_t>(accumulator), false);
      accumulator = 0;
      bits = 0;
    }
    accumulator = ((accumulator << 1) | row[i]) & 0xFF;
    ++bits;
  }
  if (bits > 0) add_byte(state, out, static_cast<std::uint8_t>(accumulator << (8 - bits)), true);
}
