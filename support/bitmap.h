// The black-and-white image that tests, fuzz checks and benchmarks make and
// compare: one byte a pixel, 0 white and 1 black, row after row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct bitmap {
  int cols = 0;
  int rows = 0;
  std::vector<unsigned char> pixels;
};

using packed_image = std::vector<std::vector<std::uint8_t>>;

// Rows written as strings of '0' and '1', all of one length.
bitmap bitmap_from_rows(const std::vector<std::string>& rows);

// `cols` pixels packed eight a byte, leftmost in the high bit, padding bits 0.
std::vector<std::uint8_t> pack_pixels_plainly(const unsigned char* pixels, int cols);

// Row `row` of the image packed; every row packed (none when cols is 0).
std::vector<std::uint8_t> packed_row(const bitmap& image, int row);
packed_image packed_rows(const bitmap& image);

// The image as a plain (P1, one row a line) or raw (P4) PBM file; raw
// padding bits are 0.
std::string plain_pbm(const bitmap& image);
std::string raw_pbm_header(const bitmap& image);
std::string raw_pbm(const bitmap& image);
