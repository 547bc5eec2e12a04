#include <string>

#include "common/whitespace.h"
#include "imagelib/netpbm_fields.h"
#include "imagelib/pbm_failure.h"
#include "imagelib/pbm_reader.h"

namespace {

constexpr std::int32_t MOST_PIXELS_A_SIDE = INT32_MAX;

// Takes the magic number, "P1" or "P4".
int read_format(byte_input& input) {
  have_bytes(input, 2);
  const auto available = input.end - input.next;
  if (available >= 2 && input.next[0] == 'P' && (input.next[1] == '1' || input.next[1] == '4')) {
    const int format = (input.next[0] << 8) | input.next[1];
    input.next += 2;
    return format;
  }
  if (available == 0) fail_short_read(input, "empty input, not a PBM image");
  if (available == 1) fail_short_read(input, "not a PBM image (too short for a magic number)");
  fail(input, "not a PBM image (bad magic number)");
}

}  // namespace

image_header pbm_reader::read_header() {
  header.format = read_format(bytes);
  header.cols = read_field(bytes, "width", MOST_PIXELS_A_SIDE, field_end::space_or_comment);
  if (header.format == PBM_RAW_FORMAT) {
    header.rows = read_field(bytes, "height", MOST_PIXELS_A_SIDE, field_end::one_space);
    next_byte(bytes);  // the one whitespace character
    // A raw row is taken from the input's buffer where it fits, and gathered
    // in a row of our own where it does not.
    const std::size_t size = packed_size(header.cols);
    if (bytes.fd >= 0 && size > INPUT_BUFFER_SIZE / 2 && header.rows > 0)
      row_ = allocate_row_or_fail(bytes, size, header.cols);
  } else {
    header.rows = read_field(bytes, "height", MOST_PIXELS_A_SIDE, field_end::space_or_comment);
    give_back(bytes, skip_space_and_comments(bytes));
    // A plain row is read as pixels, a byte each, and packed in place.
    if (header.cols > 0 && header.rows > 0)
      row_ = allocate_row_or_fail(bytes, static_cast<std::size_t>(header.cols), header.cols);
  }
  rows_read = 0;
  return {header.cols, header.rows, row_format::packed};
}
