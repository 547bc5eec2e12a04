// A picture's RGBA rows made 1-bit by the filters, against the rule written
// out again here.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "conversion/encode.h"
#include "imagelib/pbm_writer.h"
#include "onebit/grey_levels.h"
#include "pipeline/rows_in_memory.h"
#include "raster/raster_writer.h"
#include "support/captured_output.h"

namespace {

using rgba_pixels = std::vector<std::uint8_t>;

// The rule written out again, apart from the code under test.
int expected_grey(int r, int g, int b, int a) {
  int channel[3] = {r, g, b};
  for (int& c : channel)
    c = (c * a + 255 * (255 - a) + 127) / 255;
  return (299 * channel[0] + 587 * channel[1] + 114 * channel[2] + 500) / 1000;
}

// The raw PBM the threshold rule makes of a picture, built bit by bit.
std::string expected_pbm(const rgba_pixels& rgba, int width, int height, int threshold,
                         bool invert) {
  std::string pbm = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
  for (int y = 0; y < height; ++y) {
    std::string row((width + 7) / 8, '\0');
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = &rgba[4 * (static_cast<std::size_t>(y) * width + x)];
      const bool black = (expected_grey(p[0], p[1], p[2], p[3]) < threshold) != invert;
      if (black) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
    }
    pbm += row;
  }
  return pbm;
}

// Error diffusion as docs/design.md states it, over a whole error plane:
// sixteenths, black below 16 * threshold, each share rounded down.
std::string expected_dithered_pbm(const rgba_pixels& rgba, int width, int height,
                                  one_bit_method method) {
  const struct {
    int dx, dy, sixteenths;
  } floyd_steinberg[] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}},
    atkinson[] = {{1, 0, 2}, {2, 0, 2}, {-1, 1, 2}, {0, 1, 2}, {1, 1, 2}, {0, 2, 2}};
  std::vector<std::vector<long>> error(height + 2, std::vector<long>(width + 2, 0));
  std::string pbm = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
  for (int y = 0; y < height; ++y) {
    std::string row((width + 7) / 8, '\0');
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = &rgba[4 * (static_cast<std::size_t>(y) * width + x)];
      const long value = 16L * expected_grey(p[0], p[1], p[2], p[3]) + error[y][x];
      const bool black = value < 16 * 128;
      if (black) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
      const long missed = value - (black ? 0 : 16 * 255);
      if (method == one_bit_method::floyd_steinberg) {
        for (const auto& to : floyd_steinberg) {
          if (x + to.dx >= 0 && x + to.dx < width)
            error[y + to.dy][x + to.dx] += (to.sixteenths * missed) >> 4;
        }
      } else {
        for (const auto& to : atkinson) {
          if (x + to.dx >= 0 && x + to.dx < width) error[y + to.dy][x + to.dx] += missed >> 3;
        }
      }
    }
    pbm += row;
  }
  return pbm;
}

std::string pbm_of(const rgba_pixels& rgba, int width, int height,
                   const one_bit_settings& settings) {
  captured_output out;
  rows_in_memory picture(rgba.data(), {width, height, row_format::rgba}, "picture");
  pbm_writer writer(out.stream());
  convert_rows(picture, settings, kernel_sets()[0], writer);
  return out.text();
}

std::string datastream_of(const rgba_pixels& rgba, int width, int height,
                          const kernel_set& kernels) {
  captured_output out;
  rows_in_memory picture(rgba.data(), {width, height, row_format::rgba}, "picture");
  raster_writer writer(out.stream(), kernels);
  convert_rows(picture, {}, kernels, writer);
  return out.text();
}

// Random colours, with transparent and translucent pixels among them unless
// `opaque`.
rgba_pixels random_picture(std::mt19937_64& random, int width, int height, bool opaque = false) {
  rgba_pixels rgba(4 * static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    for (int c = 0; c < 3; ++c)
      rgba[i + c] = static_cast<std::uint8_t>(random());
    // Mostly opaque, as pictures are, with transparent and translucent ones.
    const unsigned kind = opaque ? 3 : random() % 4;
    rgba[i + 3] = kind == 0 ? 0 : kind == 1 ? static_cast<std::uint8_t>(random()) : 255;
  }
  return rgba;
}

// A flat grey picture.
rgba_pixels grey_picture(int grey, int width, int height) {
  rgba_pixels rgba(4 * static_cast<std::size_t>(width) * height, static_cast<std::uint8_t>(grey));
  for (std::size_t i = 3; i < rgba.size(); i += 4)
    rgba[i] = 255;
  return rgba;
}

double share_of_black(const std::string& pbm, int width, int height) {
  const std::size_t start = pbm.size() - static_cast<std::size_t>((width + 7) / 8) * height;
  int black = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      black +=
          (pbm[start + static_cast<std::size_t>(y) * ((width + 7) / 8) + x / 8] >> (7 - x % 8)) & 1;
  }
  return static_cast<double>(black) / (static_cast<double>(width) * height);
}

TEST(Picture, GreyLevelCompositesOverWhiteThenTakesLuma) {
  const struct {
    int r, g, b, a, grey;
  } cases[] = {
      {0, 0, 0, 255, 0},     {255, 255, 255, 255, 255}, {0, 0, 0, 0, 255},
      {12, 200, 7, 0, 255},  {0, 0, 0, 128, 127},       {255, 0, 0, 255, 76},
      {0, 255, 0, 255, 150}, {0, 0, 255, 255, 29},      {100, 100, 100, 255, 100},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.grey, grey_level(c.r, c.g, c.b, c.a))
        << c.r << " " << c.g << " " << c.b << " " << c.a;
  // The divisions done by multiplying, for every channel and sum there is.
  for (std::uint32_t a = 0; a < 256; ++a) {
    for (std::uint32_t c = 0; c < 256; ++c)
      ASSERT_EQ((c * a + 255 * (255 - a) + 127) / 255, over_white(c, a)) << c << " " << a;
  }
  for (std::uint32_t sum = 0; sum <= 1000 * 255; ++sum)
    ASSERT_EQ(static_cast<int>((sum + 500) / 1000), grey_of_sum(sum)) << sum;
}

// The default is what the page's tests hold to the program: the datastream
// of a picture is that of the PBM the rule makes.
TEST(Picture, ThresholdGivesTheRulesImageAndItsDatastream) {
  std::mt19937_64 random(5);
  for (const auto& [width, height, opaque] :
       {std::tuple{1, 1, false}, std::tuple{13, 3, false}, std::tuple{300, 7, false},
        std::tuple{300, 7, true}}) {
    // Opaque stretches take a path of their own; one translucent pixel
    // sends its stretch down the other. (0, 204, 68) is grey 128 exactly,
    // its sum on the threshold's edge.
    rgba_pixels rgba = random_picture(random, width, height, opaque);
    if (opaque) {
      rgba[4 * 100 + 3] = 200;
      for (const std::size_t at : {20, 101}) {
        rgba[4 * at] = 0;
        rgba[4 * at + 1] = 204;
        rgba[4 * at + 2] = 68;
      }
    }
    for (const int threshold : {0, 1, 128, 200, 256}) {
      for (const bool invert : {false, true}) {
        const std::string pbm = expected_pbm(rgba, width, height, threshold, invert);
        EXPECT_EQ(pbm, pbm_of(rgba, width, height, {threshold, one_bit_method::threshold, invert}))
            << width << " x " << height << ", threshold " << threshold << ", invert " << invert;
      }
    }
    const std::string pbm = expected_pbm(rgba, width, height, 128, false);
    captured_output from_pbm;
    encode_image(input_from_memory(reinterpret_cast<const unsigned char*>(pbm.data()), pbm.size(),
                                   "rule.pbm"),
                 {}, kernel_sets()[0], from_pbm.stream());
    for (const kernel_set& kernels : kernel_sets())
      EXPECT_EQ(from_pbm.text(), datastream_of(rgba, width, height, kernels))
          << kernels.name << ", " << width;
  }
}

// Worked by hand: grey 100 is 1600 sixteenths, under 16 * 128 = 2048.
TEST(Picture, ErrorDiffusionCarriesWhatEachPixelMisses) {
  const struct {
    one_bit_method method;
    int width;
    std::string row;
  } cases[] = {
      // 1600 black, e = 1600; 1600 + 7 * 1600 / 16 = 2300 white.
      {one_bit_method::floyd_steinberg, 2, std::string("\x80", 1)},
      // 1600 black; 1600 + 200 = 1800 black; 1600 + 200 + 225 = 2025 black.
      {one_bit_method::atkinson, 3, std::string("\xE0", 1)},
  };
  for (const auto& c : cases) {
    const std::string pbm =
        pbm_of(grey_picture(100, c.width, 1), c.width, 1, {128, c.method, false});
    EXPECT_EQ(c.row, pbm.substr(pbm.size() - 1)) << static_cast<int>(c.method);
  }
}

TEST(Picture, ErrorDiffusionFollowsTheRuleExactly) {
  std::mt19937_64 random(9);
  for (const one_bit_method method : {one_bit_method::floyd_steinberg, one_bit_method::atkinson}) {
    for (const auto& [width, height] : {std::pair{1, 5}, std::pair{2, 2}, std::pair{37, 23}}) {
      const rgba_pixels rgba = random_picture(random, width, height);
      EXPECT_EQ(expected_dithered_pbm(rgba, width, height, method),
                pbm_of(rgba, width, height, {128, method, false}))
          << static_cast<int>(method) << ", " << width << " x " << height;
    }
  }
}

// Dithering keeps a flat grey's darkness, and leaves black and white alone.
TEST(Picture, DitheringKeepsEachGreysShareOfBlack) {
  constexpr int SIDE = 96;
  for (const one_bit_method method : {one_bit_method::floyd_steinberg, one_bit_method::atkinson}) {
    for (const int grey : {0, 40, 128, 215, 255}) {
      const std::string pbm =
          pbm_of(grey_picture(grey, SIDE, SIDE), SIDE, SIDE, {128, method, false});
      const double expected = 1.0 - grey / 255.0;
      // Atkinson passes on only six eighths of each error: near black and
      // white, what it drops pushes greys further toward them.
      const double tolerance = grey == 0 || grey == 255             ? 0.0
                               : method == one_bit_method::atkinson ? 0.1
                                                                    : 0.02;
      EXPECT_NEAR(expected, share_of_black(pbm, SIDE, SIDE), tolerance)
          << static_cast<int>(method) << ", grey " << grey;
      const std::string inverted =
          pbm_of(grey_picture(grey, SIDE, SIDE), SIDE, SIDE, {128, method, true});
      EXPECT_NEAR(1.0 - expected, share_of_black(inverted, SIDE, SIDE), tolerance);
    }
  }
}

TEST(Picture, EmptyPicturesGiveEmptyImages) {
  EXPECT_EQ("P4\n0 5\n", pbm_of({}, 0, 5, {}));
  EXPECT_EQ("P4\n7 0\n", pbm_of({}, 7, 0, {}));
  EXPECT_EQ("\\begindata{raster,1}\n2 0 65536 65536 0 0 0 3\nbits 1 0 3\n\\enddata{raster, 1}\n",
            datastream_of({}, 0, 3, kernel_sets()[0]));
}

}  // namespace
