// Our PBM layer's writer: raw (P4) images, one after another, as a sink of
// packed rows.
#pragma once

#include <cstdint>
#include <string>

#include "common/output_stream.h"
#include "pipeline/image_rows.h"

class pbm_writer final : public row_sink {
 public:
  explicit pbm_writer(output_stream& out) : out_(out) {}

  void begin(const image_header& header) override;
  // Room in the output buffer for the next row, or null where it does not
  // fit: a row built there goes out without a copy.
  std::uint8_t* row_room() override;
  // The padding bits of the row's last byte go out as 0, whatever they were.
  void write_row(const std::uint8_t* row) override;
  void end() override {}
  // The header cut to the rows kept, as long as the one written.
  std::string end_cut(std::int32_t rows) override;

 private:
  output_stream& out_;
  image_header header_{};
  std::uint8_t* room_ = nullptr;  // where row_room said the next row goes
};
