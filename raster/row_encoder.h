// Turns one row into its row line: each maximal run of equal packed bytes as
// its code, then " |" (format/datastream.h).
#pragma once

#include <cstdint>

#include "common/output_stream.h"
#include "kernels/kernel_set.h"

// Feeds one packed byte into the open run (`state`, count <= 0 for none),
// writing the run it closes; for the row's last byte (end_of_row) also
// writes the open run and the terminator, and leaves the state at {0, 0}, so
// a run never reaches into the next row.
void add_byte(run_state& state, output_stream& out, std::uint8_t byte, bool end_of_row);

// Writes the row line of a row of `cols` pixels packed eight a byte, leftmost
// in the high bit, scanned by `kernels`; the padding bits of its last byte
// may be anything. Nothing if cols <= 0. The path the program runs.
void encode_packed_row(output_stream& out, const unsigned char* packed, std::int32_t cols,
                       const kernel_set& kernels);

// As encode_packed_row, for a row of `cols` pixels, each 0 or 1: packs a copy
// of it and encodes that with the best kernel set.
void encode_row(output_stream& out, const unsigned char* row, std::int32_t cols);
