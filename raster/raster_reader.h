// Reads raster objects back out of ATK data: a standalone raster datastream
// or a whole document with rasters among other objects. Everything outside
// "\begindata{raster,ID}" ... "\enddata{raster,ID}" is skipped unread; a
// begin line after an odd number of backslashes is quoted text ("\\" is a
// literal backslash in ATK text) and is skipped too.
//
// Inside an object the reader is tolerant where files differ harmlessly:
// spaces, tabs and line breaks (LF or CR LF) may stand between any two
// fields or codes, a row ends at its '|' rather than at a line end, and the
// end line may have a space after the comma. It is strict wherever
// tolerance could hide damage, and says what it found. A fault never takes
// the character or word it reports, so reading can go on from there to the
// next object.
#pragma once

#include <cstdint>
#include <string>

#include "common/byte_input.h"
#include "common/error.h"
#include "kernels/kernel_set.h"

// A fault in the ATK data. Its text names the input and the line ("doc.atk:
// line 7: unknown code 'x' in row 3 of 40"); fault() is the text after the
// input's name.
class raster_error : public atkraster_error {
 public:
  raster_error(const std::string& input_name, const std::string& fault)
      : atkraster_error(input_name + ": " + fault), fault_(fault) {}
  const std::string& fault() const { return fault_; }

 private:
  std::string fault_;
};

// What a raster object's begin line, raster header and bits line declare, as
// far as they have been read; -1 for what has not. The bitmap is always cols
// by rows; the subraster is checked to lie inside it.
struct raster_object {
  long long begin_line = 0;
  std::string id;  // as the begin line writes it: compared, never counted with
  long long x_scale = -1;
  long long y_scale = -1;
  long long subraster[4] = {-1, -1, -1, -1};  // left, top, width, height
  std::int32_t cols = -1;
  std::int32_t rows = -1;
};

// Reads the raster objects of one input in order: raster_reader
// reader{open_input(name), kernels}, then, for each object, read_start,
// read_row for each row and read_end. A fault in one leaves the reader where
// it was found, and read_start goes on to the next object.
struct raster_reader {
  byte_input input;
  const kernel_set& kernels;  // whose decode_codes takes the rows' plain codes
  long long line = 1;         // of the next character, counting line feeds
  raster_object raster{};     // the object being read

  // Skips to the next raster object and reads its begin line, raster header
  // and bits line into `raster`, afresh. Returns false if the input ends
  // first. On a fault, `raster` holds what was read before it.
  bool read_start();

  // Decodes row `row` (from 0) into (cols + 7) / 8 packed bytes, the
  // leftmost pixel in the high bit; the padding bits are as the data gave
  // them. The row needs DECODE_SLACK bytes after it, which it may overwrite.
  void read_row(std::int32_t row, std::uint8_t* packed);

  // Reads the end line, which must name the object's id.
  void read_end();

  // A fault at the line being read.
  [[noreturn]] void fail(const std::string& what) const;
};

// "0 0 10 2": the subraster's left, top, width and height.
std::string subraster_text(const raster_object& raster);
