// The filters a picture's rows go through to become 1-bit, in order: grey
// levels, the decision, and inversion when asked. A PBM image's packed rows
// pass the first two as they are.
#pragma once

#include <optional>

#include "kernels/kernel_set.h"
#include "onebit/grey_levels.h"
#include "onebit/inverted.h"
#include "onebit/one_bit_decision.h"
#include "onebit/one_bit_settings.h"

class one_bit_filters {
 public:
  one_bit_filters(row_source& from, const one_bit_settings& settings, const kernel_set& kernels)
      : grey_(from), decision_(grey_, settings, kernels) {
    if (settings.invert) inverted_.emplace(decision_);
  }
  // Each filter holds the one before it: the chain stays where it was made.
  one_bit_filters(const one_bit_filters&) = delete;
  one_bit_filters& operator=(const one_bit_filters&) = delete;

  // Where the packed rows come out.
  row_source& packed() { return inverted_ ? static_cast<row_source&>(*inverted_) : decision_; }

 private:
  grey_levels grey_;
  one_bit_decision decision_;
  std::optional<inverted> inverted_;
};
