// Turns one row of pixels into its row line: packs eight pixels a byte and
// writes each maximal run of equal bytes, then " |".
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/output_stream.h"

// The run now open in a row; count <= 0 means none. Starts and ends each row
// at {0, 0}, so a run never reaches into the next row.
struct run_state {
  std::int32_t count = 0;
  std::uint8_t byte = 0;
};

// Feeds one packed byte into the open run, writing the run it closes; for the
// row's last byte (end_of_row) also writes the open run and the terminator.
void add_byte(run_state& state, output_stream& out, std::uint8_t byte, bool end_of_row);

// Writes the row line of `cols` pixels (each 0 or 1); nothing if cols <= 0.
void encode_row(output_stream& out, const unsigned char* row, std::int32_t cols);

// How encode_row scans the first `bytes` packed bytes of a row (all full):
// writes the codes of the runs they close and returns the run left open.
// There is one for each kind of vector code; encode_row takes the best the
// processor runs, and tests and benchmarks can try each of them.
struct row_scanner {
  const char* name;
  run_state (*scan)(output_stream& out, const unsigned char* row, std::size_t bytes);
};
std::vector<row_scanner> row_scanners();  // those this processor runs, best last
const row_scanner& best_row_scanner();
void encode_row_with(const row_scanner& scanner, output_stream& out, const unsigned char* row,
                     std::int32_t cols);
