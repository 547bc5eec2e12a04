/*
 * Turns PAM bytes into RGBA pixels, reduces those to black and white in integer arithmetic, and
 * writes the packed rows as PBM bytes. The functions share no state: `read_pam` feeds
 * `one_bit_by_rule`, which calls `expected_grey` per pixel, and its rows go to `pbm_of_rows`.
 * Pixels must be visited left to right, top to bottom, because error is passed only to pixels not
 * yet reached.
 */
#include "tests/one_bit_rule.h"

#include <sstream>
#include <stdexcept>

rgba_picture read_pam(const std::string& bytes) {
  std::istringstream in(bytes);
  std::string word;
  in >> word;
  if (word != "P7") throw std::runtime_error("not a PAM file");
  rgba_picture picture;
  long depth = 0, maxval = 0;
  while (in >> word && word != "ENDHDR") {
    if (word == "WIDTH") in >> picture.width;
    if (word == "HEIGHT") in >> picture.height;
    if (word == "DEPTH") in >> depth;
    if (word == "MAXVAL") in >> maxval;
    if (word == "TUPLTYPE") in >> word;
  }
  in.get();  // the line feed after ENDHDR
  const int sample_bytes = maxval > 255 ? 2 : 1;
  const auto sample = [&] {
    long value = 0;
    for (int i = 0; i < sample_bytes; ++i)
      value = value << 8 | static_cast<unsigned char>(in.get());
    // Rounds to nearest: with a maxval of 1023, sample 512 gives (130560 + 511) / 1023 = 128.
    return static_cast<std::uint8_t>((255 * value + maxval / 2) / maxval);
  };
  for (long pixel = 0; pixel < static_cast<long>(picture.width) * picture.height; ++pixel) {
    std::uint8_t samples[4] = {0, 0, 0, 255};
    for (long s = 0; s < depth; ++s)
      samples[s] = sample();
    // Alpha must move to the fourth place before grey overwrites the second.
    if (depth <= 2) {  // grey, and alpha
      samples[3] = depth == 2 ? samples[1] : 255;
      samples[1] = samples[2] = samples[0];
    }
    picture.rgba.insert(picture.rgba.end(), samples, samples + 4);
  }
  // Reading past the end sets the stream's fail state, which lasts, so one check after the loop is
  // enough.
  if (!in) throw std::runtime_error("a PAM file cut short");
  return picture;
}

int expected_grey(int r, int g, int b, int a) {
  int channel[3] = {r, g, b};
  for (int& c : channel)
    c = (c * a + 255 * (255 - a) + 127) / 255;
  return (299 * channel[0] + 587 * channel[1] + 114 * channel[2] + 500) / 1000;
}

// Over a whole error plane: sixteenths, black below 16 times the threshold,
// each share rounded down, shares outside the picture dropped.
packed_image one_bit_by_rule(const rgba_picture& picture, const one_bit_settings& settings) {
  const int width = picture.width, height = picture.height;
  const struct {
    int dx, dy, share;  // sixteenths for Floyd-Steinberg, eighths for Atkinson
  } floyd_steinberg[] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}},
    atkinson[] = {{1, 0, 1}, {2, 0, 1}, {-1, 1, 1}, {0, 1, 1}, {1, 1, 1}, {0, 2, 1}};
  // Shares reach two rows down and only columns are checked below, so the two spare rows catch
  // what falls under the picture.
  std::vector<std::vector<long>> error(height + 2, std::vector<long>(width + 2, 0));
  packed_image rows;
  for (int y = 0; y < height && width > 0; ++y) {
    std::vector<std::uint8_t> row((width + 7) / 8, 0);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = &picture.rgba[4 * (static_cast<std::size_t>(y) * width + x)];
      const long value = 16L * expected_grey(p[0], p[1], p[2], p[3]) + error[y][x];
      bool black = value < 16L * settings.threshold;
      // Grey 100 at threshold 128 is 1600 < 2048, so black, missing 1600: Floyd-Steinberg sends
      // 700 right, Atkinson 200 to each neighbour.
      const long missed = value - (black ? 0 : 16 * 255);
      if (settings.method == one_bit_method::floyd_steinberg) {
        for (const auto& to : floyd_steinberg) {
          if (x + to.dx >= 0 && x + to.dx < width)
            error[y + to.dy][x + to.dx] += (to.share * missed) >> 4;
        }
      } else if (settings.method == one_bit_method::atkinson) {
        for (const auto& to : atkinson) {
          if (x + to.dx >= 0 && x + to.dx < width) error[y + to.dy][x + to.dx] += missed >> 3;
        }
      }
      // Inverting after the error is spread leaves the dithering unchanged; padding bits stay 0
      // either way.
      if (settings.invert) black = !black;
      if (black) row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | (0x80 >> (x % 8)));
    }
    rows.push_back(row);
  }
  return rows;
}

// The width is passed in because packed rows give it only to the next multiple of eight.
std::string pbm_of_rows(const packed_image& rows, int width) {
  std::string pbm = "P4\n" + std::to_string(width) + " " + std::to_string(rows.size()) + "\n";
  for (const std::vector<std::uint8_t>& row : rows)
    pbm.append(row.begin(), row.end());
  return pbm;
}
