#include <cstdio>
#include <new>
#include <string>

#include "imagelib/input_buffer.h"
#include "imagelib/input_failure.h"
#include "imagelib/pbm.h"
#include "imagelib/pbm_whitespace.h"

namespace {

[[noreturn]] void fail_bad_character(const pbm_input& input, int c) {
  fail(input, "unexpected " + describe_character(c) + " in " + row_position(input) +
                  " (a plain PBM row holds only '0' and '1')");
}

// The vector loop takes what it can straight from the input buffer; one
// character at a time takes the rest: a short tail, the last few pixels, or a
// vector with a character to report. Nothing past the last pixel is taken.
void read_plain_row(pbm_input& input, unsigned char* row, int cols) {
  const auto convert_plain = kernels_of(input).convert_plain;
  const auto wanted = static_cast<std::size_t>(cols);
  std::size_t filled = 0;
  while (filled < wanted) {
    if (input.next == input.end && !fill_buffer(input))
      fail_short_read(input, "premature end of file in " + row_position(input));
    input.next += convert_plain(input.next, static_cast<std::size_t>(input.end - input.next), row,
                                &filled, wanted);
    if (filled == wanted || input.next == input.end) continue;
    const unsigned char c = *input.next++;
    if (c == '0' || c == '1') {
      row[filled++] = static_cast<unsigned char>(c - '0');
    } else if (!is_pbm_space(c)) {
      fail_bad_character(input, c);
    }
  }
}

// A raw row's bytes: a row that fits the buffer is used straight from it
// (until the next read); a longer one is gathered in `row`.
const unsigned char* take_raw_row(pbm_input& input, unsigned char* row, int cols) {
  const std::size_t packed_size = (static_cast<std::size_t>(cols) + 7) / 8;
  if (input.fd < 0 || packed_size <= INPUT_BUFFER_SIZE / 2) {
    if (!have_bytes(input, packed_size))
      fail_short_read(input, "premature end of file in " + row_position(input));
    const unsigned char* packed = input.next;
    input.next += packed_size;
    return packed;
  }
  if (take_bytes(input, row, packed_size) != packed_size)
    fail_short_read(input, "premature end of file in " + row_position(input));
  return row;
}

// Packs a row of pixels in place, the padding bits of its last byte 0.
void pack_row(const pbm_input& input, unsigned char* row, int cols) {
  const auto wanted = static_cast<std::size_t>(cols);
  const std::size_t full_bytes = wanted / 8;
  kernels_of(input).pack(row, row, full_bytes);
  if (full_bytes * 8 < wanted) {
    unsigned last = 0;
    for (std::size_t i = full_bytes * 8; i < wanted; ++i)
      last |= static_cast<unsigned>(row[i]) << (7 - i % 8);
    row[full_bytes] = static_cast<unsigned char>(last);
  }
}

// The row's pixels from its packed bytes, which may be at the start of the
// row itself: unpacking works from the last byte back.
void unpack_row(const pbm_input& input, const unsigned char* packed, unsigned char* row, int cols) {
  const auto wanted = static_cast<std::size_t>(cols);
  const std::size_t full_bytes = wanted / 8;
  if (full_bytes * 8 < wanted) {  // the partial last byte: only its high bits are pixels
    const unsigned last = packed[full_bytes];
    for (std::size_t i = full_bytes * 8; i < wanted; ++i)
      row[i] = (last >> (7 - i % 8)) & 1;
  }
  kernels_of(input).unpack(packed, row, full_bytes);
}

}  // namespace

void row_deleter::operator()(unsigned char* row) const {
  ::operator delete[](row, std::align_val_t{ROW_ALIGNMENT});
}

namespace {

row_buffer allocate_row(std::size_t bytes, int pixels) {
  auto* buffer = static_cast<unsigned char*>(
      ::operator new[](bytes == 0 ? 1 : bytes, std::align_val_t{ROW_ALIGNMENT}, std::nothrow));
  if (buffer == nullptr)
    throw pbm_error("out of memory for a row of " + std::to_string(pixels) + " pixels");
  return row_buffer(buffer);
}

}  // namespace

row_buffer pm_allocrow(int count, std::size_t size) {
  return allocate_row(static_cast<std::size_t>(count < 0 ? 0 : count) * size, count);
}

row_buffer pbm_allocrow_packed(int cols, std::size_t slack) {
  return allocate_row((static_cast<std::size_t>(cols < 0 ? 0 : cols) + 7) / 8 + slack, cols);
}

// A plain row is read as pixels and packed in place.
const unsigned char* pbm_readpbmrow_packed(pbm_input& input, unsigned char* row, int cols,
                                           int format) {
  const unsigned char* packed = row;
  if (format == PBM_RAW_FORMAT) {
    packed = take_raw_row(input, row, cols);
  } else {
    read_plain_row(input, row, cols);
    pack_row(input, row, cols);
  }
  ++input.rows_read;
  return packed;
}

void pbm_readpbmrow(pbm_input& input, unsigned char* row, int cols, int format) {
  if (format == PBM_RAW_FORMAT) {
    unpack_row(input, take_raw_row(input, row, cols), row, cols);
  } else {
    read_plain_row(input, row, cols);
  }
  ++input.rows_read;
}
