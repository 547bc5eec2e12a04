// Our PBM layer's reader: a PBM image (plain P1 or raw P4) read a row at a
// time as a source of packed rows. Every fault is thrown as pbm_error, but
// for an input that cannot be opened or read (input_error); nothing here
// prints or ends the process.
#pragma once

#include <cstdint>
#include <string>

#include "common/byte_input.h"
#include "common/error.h"
#include "common/row_buffer.h"
#include "format/pbm_format.h"
#include "kernels/kernel_set.h"
#include "pipeline/image_rows.h"

// A fault in a PBM image (or in another image of its family), or no memory
// for its row; its text says what is wrong and where ("photo.pbm: premature
// end of file in row 3 of 40").
class pbm_error : public atkraster_error {
 public:
  using atkraster_error::atkraster_error;
};

struct pbm_header {
  std::int32_t cols = 0;
  std::int32_t rows = 0;
  int format = 0;  // PBM_PLAIN_FORMAT or PBM_RAW_FORMAT
};

// An image read a row at a time: its bytes, its header once read, the
// kernels that read plain rows, and which row comes next, for messages. Made
// over an input just opened: pbm_reader reader{pm_openr(name), kernels}.
class pbm_reader final : public row_source {
 public:
  pbm_reader(byte_input input, const kernel_set& row_kernels)
      : bytes(std::move(input)), kernels(row_kernels) {}

  const std::string& name() const override { return bytes.name; }

  // Reads the header, and makes room for a row where one is needed: the
  // pixels of a plain row, or a raw row too long to take from the input's
  // buffer. Throws on a wrong magic number or a bad width or height.
  image_header read_header() override;

  // The next row, packed: a raw row as the file has it, straight from the
  // input's buffer where it fits; a plain row read through the kernels, its
  // padding bits 0. Throws on short or bad data.
  const std::uint8_t* read_row(std::uint8_t* room) override;

  // Closes the input unless it is standard input or memory.
  void finish() override;

  byte_input bytes;
  const kernel_set& kernels;
  pbm_header header{};
  std::int32_t rows_read = 0;

 private:
  row_buffer row_;  // a plain row's pixels, or a long raw row gathered
};
