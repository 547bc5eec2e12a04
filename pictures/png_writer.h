// PNG images out: 1-bit greyscale, their pixels those of the packed rows,
// as a sink. The rows are compressed by zlib as they come, so an image that
// is cut short (a damaged raster's rows decoded whole) can end its stream
// where the rows end, and have its height rewritten.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/output_stream.h"
#include "pipeline/image_rows.h"

class png_writer final : public row_sink {
 public:
  // Writes to `out`; `name` is the image's file (or "standard output"), for
  // messages.
  png_writer(output_stream& out, std::string name);
  ~png_writer() override;

  void begin(const image_header& header) override;
  void write_row(const std::uint8_t* row) override;
  void end() override;
  std::string end_cut(std::int32_t rows) override;

 private:
  struct compressor;
  void compress(int flush);
  void put_idat();

  output_stream& out_;
  std::string name_;
  image_header header_{};
  std::unique_ptr<compressor> zlib_;
};

// An image the PNG format cannot hold: none of a side 0 (or over
// 2147483647).
bool png_can_hold(const image_header& header);
