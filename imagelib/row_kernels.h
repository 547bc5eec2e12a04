// The vector loops of the row reader, in one set for each kind of vector code;
// the reader takes the best set the processor runs, and tests and benchmarks
// can try each of them.
#pragma once

#include <cstddef>
#include <vector>

struct row_reader_kernels {
  const char* name;

  // Unpacks a raw row in place: packed bytes row[0..bytes) become pixels
  // row[0..8 * bytes), each 0 or 1, the leftmost pixel (the high bit) first.
  void (*unpack)(unsigned char* row, std::size_t bytes);

  // Turns the characters row[from..to) of a plain row into pixels, stored
  // from row[*filled] on (never past the character being read), a vector of
  // characters at a time, skipping whitespace. Returns where it stopped: at
  // `to`, or before a tail shorter than a vector, or before a vector that
  // holds any character but '0', '1' and whitespace, left as it was.
  std::size_t (*convert_plain)(unsigned char* row, std::size_t* filled, std::size_t from,
                               std::size_t to);
};
std::vector<row_reader_kernels> row_reader_kernel_sets();  // those this processor runs, best last
