// Deterministic benchmark images, drawn from a seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A small, fast generator whose sequence is the same on every platform.
struct split_mix {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  int below(int limit) { return static_cast<int>(next() % static_cast<std::uint64_t>(limit)); }
};

// One byte a pixel, 0 white and 1 black, row after row.
struct pixel_image {
  int cols = 0;
  int rows = 0;
  std::vector<unsigned char> pixels;
};

// An A4 page at 600 dpi: white, with lines of text-like black marks.
pixel_image document_page(std::uint64_t seed);
// A smooth grey-level picture, error-diffused to black and white.
pixel_image dithered_photo(int cols, int rows);
// Uniform random pixels.
pixel_image noise(int cols, int rows, std::uint64_t seed);

std::string raw_pbm_header(const pixel_image& image);
std::vector<unsigned char> pack_row(const pixel_image& image, int row);

// Writes the image as raw (P4) or plain (P1, 70 pixels a line) PBM.
void write_raw_pbm(const pixel_image& image, const std::string& path);
void write_plain_pbm(const pixel_image& image, const std::string& path);
