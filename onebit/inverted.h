// The last step of a picture to 1-bit, when asked: black and white swapped.
#pragma once

#include <cstdint>

#include "pipeline/image_rows.h"

// Packed rows with every pixel swapped; the padding bits of a row's last
// byte stay 0.
class inverted final : public row_filter {
 public:
  using row_filter::row_filter;

  image_header read_header() override;
  const std::uint8_t* read_row(std::uint8_t* room) override;

 private:
  std::int32_t cols_ = 0;
  row_buffer row_;
};
