// How a picture's pixels become black and white (docs/design.md, "Pictures
// to 1-bit", states the rule exactly).
#pragma once

#include "common/error.h"

enum class one_bit_method { threshold, floyd_steinberg, atkinson };

struct one_bit_settings {
  int threshold = 128;  // black where the grey level is below it, 0 to 256
  one_bit_method method = one_bit_method::threshold;
  bool invert = false;  // black and white swapped, after all else
};

constexpr int LOWEST_THRESHOLD = 0;
constexpr int HIGHEST_THRESHOLD = 256;

// No memory for a filter's rows.
class one_bit_error : public atkraster_error {
 public:
  using atkraster_error::atkraster_error;
};
