// Turns one row of pixels into its row line: packs eight pixels a byte and
// writes each maximal run of equal bytes, then " |".
#pragma once

#include <cstdint>

#include "common/output_stream.h"
#include "kernels/kernel_set.h"

// Feeds one packed byte into the open run (`state`, count <= 0 for none),
// writing the run it closes; for the row's last byte (end_of_row) also
// writes the open run and the terminator, and leaves the state at {0, 0}, so
// a run never reaches into the next row.
void add_byte(run_state& state, output_stream& out, std::uint8_t byte, bool end_of_row);

// Writes the row line of `cols` pixels (each 0 or 1); nothing if cols <= 0.
void encode_row(output_stream& out, const unsigned char* row, std::int32_t cols);

// As encode_row, with the row scanned by the given kernel set.
void encode_row_with(const kernel_set& kernels, output_stream& out, const unsigned char* row,
                     std::int32_t cols);

// As encode_row_with, for a row already packed eight pixels a byte, leftmost
// in the high bit; the padding bits of its last byte may be anything.
void encode_packed_row_with(const kernel_set& kernels, output_stream& out,
                            const unsigned char* packed, std::int32_t cols);
