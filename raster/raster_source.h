// One raster object of ATK data as a source of packed rows: the one whose
// start the reader has just read (raster_reader::read_start). Its rows are
// decoded straight into the sink's room where there is one.
#pragma once

#include "common/row_buffer.h"
#include "pipeline/image_rows.h"
#include "raster/raster_reader.h"

class raster_source final : public row_source {
 public:
  explicit raster_source(raster_reader& reader) : reader_(reader) {}

  const std::string& name() const override { return reader_.input.name; }
  // The raster's size; makes room for its row before anything of the image
  // is written, failing at the begin line's line if there is none.
  image_header read_header() override;
  const std::uint8_t* read_row(std::uint8_t* room) override;
  // Reads the end line.
  void finish() override { reader_.read_end(); }

 private:
  raster_reader& reader_;
  row_buffer row_;
  std::int32_t next_row_ = 0;
};
