/*
 * Builds bitmaps of one byte a pixel, 1 for black, and writes them out in three PBM layouts. The
 * page and the noise draw their randomness from a split_mix started with the caller's seed, while
 * the photo is computed from its size alone. A page is drawn from document_page through draw_glyph
 * down to fill_rect, which sets the pixels. The writers turn a stream that has failed into a
 * std::runtime_error.
 */
#include "bench/test_images.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

namespace {

// Clips at the right and bottom edges only, so x and y must not be negative.
void fill_rect(bitmap& image, int x, int y, int w, int h) {
  for (int r = y; r < y + h && r < image.rows; ++r) {
    for (int c = x; c < x + w && c < image.cols; ++c)
      image.pixels[static_cast<std::size_t>(r) * image.cols + c] = 1;
  }
}

// A glyph: a few strokes inside its cell, like a letter of 12-point type.
void draw_glyph(bitmap& image, split_mix& rng, int x, int y, int w, int h) {
  const int stroke = 7;
  const int strokes = 2 + rng.below(3);
  for (int s = 0; s < strokes; ++s) {
    if (rng.below(2) == 0) {
      // In the 42 by 60 cell of document_page a vertical stroke starts at most 34 columns in, so
      // its 7 columns stay within the width. It can reach 78 rows down, which is still short of
      // the next line, 100 rows on.
      fill_rect(image, x + rng.below(w - stroke), y + rng.below(h / 3), stroke,
                h / 2 + rng.below(h / 2));
    } else {
      fill_rect(image, x, y + rng.below(h - stroke), w - rng.below(w / 2), stroke);
    }
  }
}

}  // namespace

bitmap document_page(std::uint64_t seed) {
  bitmap page{4960, 7016, {}};
  page.pixels.assign(static_cast<std::size_t>(page.cols) * page.rows, 0);
  split_mix rng{seed};
  const int margin = 600, line_height = 100, glyph_height = 60;
  for (int y = margin; y + line_height < page.rows - margin; y += line_height) {
    if (rng.below(10) == 0) continue;  // paragraph break
    const int line_end = page.cols - margin - rng.below(10) * 60;
    for (int x = margin; x + 50 < line_end;) {
      const int word_length = 2 + rng.below(8);
      // Cells are 50 apart and glyphs 42 wide, so letters have at least 8 white columns between
      // them, and words 40 more.
      for (int g = 0; g < word_length && x + 50 < line_end; ++g, x += 50)
        draw_glyph(page, rng, x, y, 42, glyph_height);
      x += 40;
    }
  }
  return page;
}

bitmap dithered_photo(int cols, int rows) {
  bitmap photo{cols, rows, {}};
  photo.pixels.assign(static_cast<std::size_t>(cols) * rows, 0);
  // Pixel x has its error at index x + 1. The spare cell at each end catches what spreads past the
  // row's edges, so the loop needs no edge cases.
  std::vector<float> error_here(cols + 2, 0.0f), error_next(cols + 2, 0.0f);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols; ++x) {
      const double dx = x - cols * 0.45, dy = y - rows * 0.55;
      const double grey = 0.5 + 0.3 * std::sin(x / 900.0) * std::cos(y / 1300.0) +
                          0.2 * std::cos(std::sqrt(dx * dx + dy * dy) / 400.0);
      const double value = grey + error_here[x + 1];
      const int black = value < 0.5 ? 1 : 0;
      photo.pixels[static_cast<std::size_t>(y) * cols + x] = static_cast<unsigned char>(black);
      // Floyd-Steinberg weights, which add up to 16/16: a value of 0.7 turns white, leaves an
      // error of -0.3 and passes about -0.13 to the pixel on its right.
      const float error = static_cast<float>(value - (black ? 0.0 : 1.0));
      error_here[x + 2] += error * 7 / 16;
      error_next[x] += error * 3 / 16;
      error_next[x + 1] += error * 5 / 16;
      error_next[x + 2] += error * 1 / 16;
    }
    error_here.swap(error_next);
    // The swapped-in row still holds spent errors, and the next row adds to it, so it must be
    // zeroed.
    std::fill(error_next.begin(), error_next.end(), 0.0f);
  }
  return photo;
}

bitmap noise(int cols, int rows, std::uint64_t seed) {
  bitmap image{cols, rows, {}};
  image.pixels.resize(static_cast<std::size_t>(cols) * rows);
  split_mix rng{seed};
  for (std::size_t i = 0; i < image.pixels.size(); i += 64) {
    const std::uint64_t bits = rng.next();
    for (std::size_t b = 0; b < 64 && i + b < image.pixels.size(); ++b)
      image.pixels[i + b] = (bits >> b) & 1;
  }
  return image;
}

void write_raw_pbm(const bitmap& image, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << raw_pbm_header(image);
  for (int r = 0; r < image.rows; ++r) {
    const std::vector<std::uint8_t> packed = packed_row(image, r);
    out.write(reinterpret_cast<const char*>(packed.data()),
              static_cast<std::streamsize>(packed.size()));
  }
  if (!out) throw std::runtime_error("cannot write " + path);
}

void write_plain_pbm(const bitmap& image, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P1\n" << image.cols << " " << image.rows << "\n";
  std::string line;
  for (unsigned char pixel : image.pixels) {
    line += static_cast<char>('0' + pixel);
    if (line.size() == 70) {
      out << line << '\n';
      line.clear();
    }
  }
  // Lines run on across rows, so the last one may be short, or empty when the pixel count is a
  // multiple of 70.
  out << line << '\n';
  if (!out) throw std::runtime_error("cannot write " + path);
}

void write_spaced_pbm(const bitmap& image, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P1\n" << image.cols << " " << image.rows << "\n";
  std::string line;
  for (std::size_t k = 0; k < image.pixels.size(); ++k) {
    line += static_cast<char>('0' + image.pixels[k]);
    line += ' ';
    // A pixel takes two characters, so a row of 1500 pixels becomes a line of 2048 characters and
    // one of 952.
    if (line.size() == 2048 || (k + 1) % static_cast<std::size_t>(image.cols) == 0) {
      out << line << '\n';
      line.clear();
    }
  }
  if (!out) throw std::runtime_error("cannot write " + path);
}
