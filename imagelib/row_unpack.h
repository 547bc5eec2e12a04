// Unpacking a raw PBM row in place: packed bytes row[0..bytes) become pixels
// row[0..8 * bytes), each 0 or 1, leftmost pixel (the high bit) first. There
// is one unpacker for each kind of vector code; the row reader takes the best
// the processor runs, and tests and benchmarks can try each of them.
#pragma once

#include <cstddef>
#include <vector>

struct row_unpacker {
  const char* name;
  void (*unpack)(unsigned char* row, std::size_t bytes);
};
std::vector<row_unpacker> row_unpackers();  // those this processor runs, best last
