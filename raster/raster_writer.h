// The datastream's writer: the header before the rows, each row's line, and
// the end line after them (format/datastream.h describes them). A row's line
// is each maximal run of equal packed bytes as its code, then " |"; the code
// of a run, write_run, is in format/run_code.h, where the kernels write runs
// too.
#pragma once

#include <cstdint>

#include "common/output_stream.h"
#include "format/run_code.h"
#include "kernels/kernel_set.h"
#include "pipeline/image_rows.h"

// Writes one raster object a row at a time to `out`, as a sink of packed
// rows, its rows scanned by `kernels`: the begin, raster header and bits
// lines; a line a row (none if the image has no columns), from the row packed
// eight pixels a byte, leftmost in the high bit, the padding bits of its last
// byte whatever they are; the end line.
class raster_writer final : public row_sink {
 public:
  raster_writer(output_stream& out, const kernel_set& kernels) : out_(out), kernels_(kernels) {}

  void begin(const image_header& header) override;
  void write_row(const std::uint8_t* row) override;
  void end() override;

 private:
  output_stream& out_;
  const kernel_set& kernels_;
  std::int32_t cols_ = 0;
};

// The writer's classic operations, each on its own.

// Writes the begin, raster header and bits lines.
void write_raster_header(output_stream& out, std::int32_t cols, std::int32_t rows);

// Writes the end line.
void write_raster_trailer(output_stream& out);

// Feeds one packed byte into the open run (`state`, count <= 0 for none),
// writing the run it closes; for the row's last byte (end_of_row) also
// writes the open run and the terminator, and leaves the state at {0, 0}, so
// a run never reaches into the next row.
void add_byte(run_state& state, output_stream& out, std::uint8_t byte, bool end_of_row);

// Writes the row line of a row of `cols` pixels, each 0 or 1, packing them
// one at a time and feeding each byte to add_byte. Nothing if cols <= 0.
void encode_row(output_stream& out, const unsigned char* row, std::int32_t cols);

// Writes the row line of a row of `cols` pixels packed eight a byte,
// scanned by `kernels`: the path the program runs (raster_writer::write_row).
void encode_packed_row(output_stream& out, const unsigned char* packed, std::int32_t cols,
                       const kernel_set& kernels);
