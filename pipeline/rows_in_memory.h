// A source over an image whose rows are already in memory, one after
// another: a picture the browser decoded, or one a test made.
#pragma once

#include <cstdint>
#include <string>

#include "pipeline/image_rows.h"

class rows_in_memory final : public row_source {
 public:
  // `pixels` holds header.rows rows of row_size(header) bytes, and must
  // outlive the source.
  rows_in_memory(const std::uint8_t* pixels, const image_header& header, std::string name)
      : pixels_(pixels), header_(header), name_(std::move(name)) {}

  const std::string& name() const override { return name_; }
  image_header read_header() override {
    next_ = pixels_;
    return header_;
  }
  const std::uint8_t* read_row(std::uint8_t*) override {
    const std::uint8_t* row = next_;
    next_ += row_size(header_);
    return row;
  }

 private:
  const std::uint8_t* pixels_;
  image_header header_;
  std::string name_;
  const std::uint8_t* next_ = nullptr;
};
