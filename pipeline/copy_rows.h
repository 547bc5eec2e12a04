// The one loop every conversion runs, both ways.
#pragma once

#include <cstdint>

#include "pipeline/image_rows.h"

// Runs one image from `source` into `sink`: the header goes out before the
// first row is read, each row before the next is read, and the source
// finishes (closing its input) before the sink ends. An image of no columns
// has no rows to read or write. `rows_done` counts the rows the sink took,
// for a caller that keeps them when a later one fails. Throws what the
// source or the sink throws.
void copy_rows(row_source& source, row_sink& sink, std::int32_t& rows_done);
void copy_rows(row_source& source, row_sink& sink);

// A sink that keeps nothing: for reading an image only to check it.
class discarding_sink final : public row_sink {
 public:
  void begin(const image_header&) override {}
  void write_row(const std::uint8_t*) override {}
  void end() override {}
};
