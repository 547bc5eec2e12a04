// A strict reader of raster datastreams, for tests: it accepts exactly the
// begin, raster header, bits and end lines, and row lines of run codes ending
// in " |", and nothing else.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct decoded_raster {
  std::int32_t cols = 0;
  std::int32_t rows = 0;
  std::vector<std::vector<std::uint8_t>> packed_rows;  // (cols + 7) / 8 bytes each
};

class datastream_error : public std::runtime_error {
 public:
  explicit datastream_error(const std::string& message) : std::runtime_error(message) {}
};

// Throws datastream_error, saying which line is wrong and why.
decoded_raster read_datastream(const std::string& text);
