// Reads raster objects back out of ATK data: a standalone raster datastream
// or a whole document with rasters among other objects. Everything outside
// "\begindata{raster,ID}" ... "\enddata{raster,ID}" is skipped unread.
//
// Inside an object the reader is tolerant where files differ harmlessly:
// spaces, tabs and line breaks (LF or CR LF) may stand between any two
// fields or codes, a row ends at its '|' rather than at a line end, and the
// end line may have a space after the comma. It is strict wherever
// tolerance could hide damage, and says what it found.
#pragma once

#include <cstdint>
#include <string>

#include "common/byte_input.h"
#include "common/error.h"
#include "kernels/kernel_set.h"

// A fault in the ATK data; its text names the input and the line
// ("doc.atk: line 7: unknown code 'x' in row 3 of 40").
class raster_error : public atkraster_error {
 public:
  using atkraster_error::atkraster_error;
};

struct raster_reader {
  byte_input& input;
  const kernel_set& kernels;  // whose decode_codes takes the rows' plain codes
  long long line = 1;         // of the next character, counting line feeds
};

// What the raster header and the bits line declare. The bitmap is always
// cols by rows; the subraster, checked to lie inside it, is not kept.
struct raster_object {
  std::uint32_t id = 0;
  std::int32_t cols = 0;
  std::int32_t rows = 0;
};

// Skips to the next raster object and reads its begin line, raster header
// and bits line. Returns false if the input ends first.
bool read_raster_start(raster_reader& reader, raster_object& raster);

// Decodes row `row` (from 0) into (cols + 7) / 8 packed bytes, the leftmost
// pixel in the high bit; the padding bits are as the data gave them. The
// row needs DECODE_SLACK bytes after it, which it may overwrite.
void read_raster_row(raster_reader& reader, const raster_object& raster, std::int32_t row,
                     std::uint8_t* packed);

// Reads the end line, which must name the object's id.
void read_raster_end(raster_reader& reader, const raster_object& raster);

[[noreturn]] void fail_at_line(const raster_reader& reader, const std::string& what);
