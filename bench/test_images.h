// Deterministic benchmark images, drawn from a seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/bitmap.h"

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

// An A4 page at 600 dpi: white, with lines of text-like black marks.
bitmap document_page(std::uint64_t seed);
// A smooth grey-level picture, error-diffused to black and white.
bitmap dithered_photo(int cols, int rows);
// Uniform random pixels.
bitmap noise(int cols, int rows, std::uint64_t seed);

// Writes the image as raw (P4) or plain (P1, 70 pixels a line) PBM.
void write_raw_pbm(const bitmap& image, const std::string& path);
void write_plain_pbm(const bitmap& image, const std::string& path);
// Writes the image as plain PBM with each pixel's digit followed by a space,
// lines of up to 2048 characters, a row ending its last: as ImageMagick
// writes P1.
void write_spaced_pbm(const bitmap& image, const std::string& path);
