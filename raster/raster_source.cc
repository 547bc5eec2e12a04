/*
 * Supplies a raster object's rows in order, decoding each into the caller's room or, when that is
 * null, into a buffer that read_header must have allocated first.
 */
#include "raster/raster_source.h"

#include <string>

#include "format/packed_row.h"

static_assert(DECODE_SLACK <= ROW_SLACK, "a sink's room holds what the decoder stores past a row");

image_header raster_source::read_header() {
  const raster_object& raster = reader_.raster;
  if (raster.cols > 0 && raster.rows > 0) {
    row_ = allocate_row(packed_size(raster.cols) + DECODE_SLACK);
    if (!row_)
      reader_.fail("out of memory for a row of " + std::to_string(raster.cols) + " pixels");
  }
  next_row_ = 0;
  return {raster.cols, raster.rows, row_format::packed};
}

const std::uint8_t* raster_source::read_row(std::uint8_t* room) {
  // A row returned from row_ lasts only until the next call that passes no room.
  std::uint8_t* row = room != nullptr ? room : row_.get();
  reader_.read_row(next_row_++, row);
  return row;
}
