// The decision of a picture to 1-bit: grey rows to packed ones, by a
// threshold or by error diffusion. Packed rows pass as they are.
#pragma once

#include <cstdint>

#include "kernels/kernel_set.h"
#include "onebit/one_bit_settings.h"
#include "pipeline/image_rows.h"

class one_bit_decision final : public row_filter {
 public:
  // Rows are packed by `kernels`.
  one_bit_decision(row_source& from, const one_bit_settings& settings, const kernel_set& kernels);

  image_header read_header() override;
  const std::uint8_t* read_row(std::uint8_t* room) override;

 private:
  void diffuse(const std::uint8_t* grey, std::uint8_t* black);

  one_bit_settings settings_;
  const kernel_set& kernels_;
  bool decides_ = false;
  std::int32_t cols_ = 0;
  row_buffer black_;   // a byte a pixel, 1 for black, then packed in place
  row_buffer errors_;  // error diffusion's carried errors (see diffuse)
};
