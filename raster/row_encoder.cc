#include "raster/row_encoder.h"

#include <vector>

#include "format/datastream.h"
#include "format/run_code.h"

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

// Every byte but the last is scanned in bulk; the last, full or partial, goes
// through add_byte with the run still open, which ends the line.
void encode_packed_row(output_stream& out, const unsigned char* packed, std::int32_t cols,
                       const kernel_set& kernels) {
  if (cols <= 0) return;
  const std::size_t last = packed_size(cols) - 1;
  run_state state = kernels.scan_packed_row(out, packed, last);
  add_byte(state, out, packed[last] & last_byte_mask(cols), true);
}

void encode_row(output_stream& out, const unsigned char* row, std::int32_t cols) {
  if (cols <= 0) return;
  const kernel_set& kernels = best_kernel_set();
  std::vector<unsigned char> packed(packed_size(cols));
  pack_pixels(kernels, row, packed.data(), cols);
  encode_packed_row(out, packed.data(), cols, kernels);
}
