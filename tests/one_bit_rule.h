// The rule that makes a picture 1-bit, written out again for the tests,
// apart from the code under test, over whole pictures rather than rows; and
// the pictures the rule is held to, read from the PAM files ImageMagick
// makes of each test picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "onebit/one_bit_settings.h"
#include "support/bitmap.h"

// RGBA, eight bits a channel, straight alpha, row after row.
struct rgba_picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// A PAM file's pixels as RGBA: grey to each colour, no alpha to 255, each
// sample of `maxval` made 8 bits as (255 * sample + maxval / 2) / maxval.
// Throws std::runtime_error if it is not a PAM file.
rgba_picture read_pam(const std::string& bytes);

// A pixel's grey level: each channel over white, then the luma.
int expected_grey(int r, int g, int b, int a);

// The picture made 1-bit by the rule: packed rows, 1 for black, padding 0.
packed_image one_bit_by_rule(const rgba_picture& picture, const one_bit_settings& settings);

// The packed rows as a raw PBM image.
std::string pbm_of_rows(const packed_image& rows, int width);
