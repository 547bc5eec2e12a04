// The PBM format's family, read as pictures: PGM (grey), PPM (colour) and PAM
// images, plain or raw, of 1 to 16 bits a sample. A source of grey rows (PGM,
// and a PAM without colour or alpha) or RGBA rows, each sample scaled to 0 to
// 255 by (255 * sample + maxval / 2) / maxval.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/byte_input.h"
#include "common/row_buffer.h"
#include "pipeline/image_rows.h"

class pnm_reader final : public row_source {
 public:
  explicit pnm_reader(byte_input input) : bytes_(std::move(input)) {}

  const std::string& name() const override { return bytes_.name; }
  // Reads the header: its magic number, size and maxval (and a PAM's depth).
  // Throws pbm_error on a bad one.
  image_header read_header() override;
  const std::uint8_t* read_row(std::uint8_t* room) override;
  void finish() override;

 private:
  void read_pam_header();
  std::uint32_t read_plain_sample();

  byte_input bytes_;
  image_header header_{};
  bool plain_ = false;
  int depth_ = 1;  // samples a pixel: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA
  std::uint32_t maxval_ = 255;
  std::int32_t rows_read_ = 0;
  std::vector<std::uint8_t> scaled_;  // each sample's value from 0 to 255
  row_buffer samples_;                // a raw row as the file has it
  row_buffer row_;                    // the row made
};
