// The vector loops of the row reader, in one set for each kind of vector code;
// the reader takes the best set the processor runs, and tests and benchmarks
// can try each of them.
#pragma once

#include <cstddef>
#include <vector>

struct row_reader_kernels {
  const char* name;

  // Unpacks a raw row: packed bytes packed[0..bytes) become pixels
  // pixels[0..8 * bytes), each 0 or 1, the leftmost pixel (the high bit)
  // first. `packed` may be `pixels` itself, or apart from it.
  void (*unpack)(const unsigned char* packed, unsigned char* pixels, std::size_t bytes);

  // Turns the characters of a plain row in chars[0..count) into pixels from
  // pixels[*filled] on, a vector of characters at a time, skipping
  // whitespace and taking nothing past the row's last pixel. Returns how
  // many characters it took. It may stop early, leaving the rest to the
  // caller: before a tail shorter than a vector, near the row's end, and at
  // a vector that holds any character but '0', '1' and whitespace.
  std::size_t (*convert_plain)(const unsigned char* chars, std::size_t count, unsigned char* pixels,
                               std::size_t* filled, std::size_t wanted);
};
std::vector<row_reader_kernels> row_reader_kernel_sets();  // those this processor runs, best last
