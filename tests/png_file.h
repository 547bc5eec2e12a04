// The tests' own reading of the PNG files the program writes: every chunk's
// CRC checked, the image data inflated and unfiltered, written apart from
// the program's writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct png_file {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bit_depth = 0;
  int colour_type = 0;
  int interlace = 0;
  std::vector<std::vector<std::uint8_t>> rows;  // unfiltered, without filter bytes
};

// Throws std::runtime_error, saying what is wrong, for anything that is not
// a whole, valid, non-interlaced greyscale PNG.
png_file read_png_file(const std::string& bytes);

// A 1-bit greyscale PNG's rows as packed rows of the datastream's kind:
// 1 for black, the padding bits 0.
std::vector<std::vector<std::uint8_t>> black_rows_of(const png_file& png);
