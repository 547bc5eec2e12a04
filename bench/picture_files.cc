/*
 * Draws a synthetic picture a row at a time and hands each row to libpng or libjpeg before drawing
 * the next, so only one row of pixels is held here whatever the height. Both writers start the
 * grain generator from 7 and carry it from row to row, so rows must be drawn in order for the
 * picture to repeat.
 */
#include "bench/picture_files.h"

#include <jpeglib.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "bench/test_images.h"

namespace {

// Row y: a sky's gradient, a sun, hills with edges, and grain.
void photo_row(std::vector<unsigned char>& rgb, int cols, int rows, int y, split_mix& grain,
               bool grainy = true) {
  for (int x = 0; x < cols; ++x) {
    const double u = static_cast<double>(x) / cols, v = static_cast<double>(y) / rows;
    // The hill line stays between 0.45 and 0.75 of the height. The sun reaches down only to 0.33,
    // so the two never overlap.
    const double hill = 0.6 + 0.1 * std::sin(u * 9.0) + 0.05 * std::sin(u * 31.0);
    const double sun = std::hypot(u - 0.7, v - 0.25);
    double r, g, b;
    if (v > hill) {
      r = 0.25 + 0.2 * std::sin(u * 50.0) * std::sin(v * 40.0);
      g = 0.45 + 0.15 * std::cos(u * 23.0 + v * 11.0);
      b = 0.2;
    } else if (sun < 0.08) {
      r = 1.0, g = 0.9, b = 0.6;
    } else {
      r = 0.35 + 0.4 * v, g = 0.55 + 0.3 * v, b = 0.95 - 0.2 * v;
    }
    // One draw serves all three channels, shifting them equally before the clamp.
    const double noise = grainy ? (grain.below(25) - 12) / 255.0 : 0.0;
    const double channels[] = {r, g, b};
    // Clamping comes before the cast: red at 1.0 plus 5/255 would round to 260 and wrap to 4.
    for (int c = 0; c < 3; ++c)
      rgb[3 * static_cast<std::size_t>(x) + c] = static_cast<unsigned char>(
          std::lround(255.0 * std::fmin(1.0, std::fmax(0.0, channels[c] + noise))));
  }
}

}  // namespace

void write_photo_png(const std::string& path, int cols, int rows, bool grain) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (file == nullptr || png == nullptr || info == nullptr || setjmp(png_jmpbuf(png)))
    throw std::runtime_error("cannot write " + path);
  png_init_io(png, file);
  // Without interlacing there is a single pass, so the loop below writes each row once.
  png_set_IHDR(png, info, static_cast<png_uint_32>(cols), static_cast<png_uint_32>(rows), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<unsigned char> rgb(3 * static_cast<std::size_t>(cols));
  split_mix noise{7};
  for (int y = 0; y < rows; ++y) {
    photo_row(rgb, cols, rows, y, noise, grain);
    png_write_row(png, rgb.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

void write_photo_jpeg(const std::string& path, int cols, int rows) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + path);
  jpeg_compress_struct jpeg;
  jpeg_error_mgr errors;
  // Set before the compressor is created, since creation can already report errors; the standard
  // handler exits the process instead of throwing.
  jpeg.err = jpeg_std_error(&errors);
  jpeg_create_compress(&jpeg);
  jpeg_stdio_dest(&jpeg, file);
  jpeg.image_width = static_cast<JDIMENSION>(cols);
  jpeg.image_height = static_cast<JDIMENSION>(rows);
  jpeg.input_components = 3;
  jpeg.in_color_space = JCS_RGB;
  // Needs the input colour space set above, and resets the quality, which therefore follows.
  jpeg_set_defaults(&jpeg);
  jpeg_set_quality(&jpeg, 90, TRUE);
  jpeg_start_compress(&jpeg, TRUE);
  std::vector<unsigned char> rgb(3 * static_cast<std::size_t>(cols));
  split_mix grain{7};
  for (int y = 0; y < rows; ++y) {
    photo_row(rgb, cols, rows, y, grain);
    JSAMPROW row = rgb.data();
    jpeg_write_scanlines(&jpeg, &row, 1);
  }
  jpeg_finish_compress(&jpeg);
  jpeg_destroy_compress(&jpeg);
  std::fclose(file);
}
