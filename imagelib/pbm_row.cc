#include <new>
#include <string>

#include "common/message_text.h"
#include "common/whitespace.h"
#include "format/packed_row.h"
#include "imagelib/pbm.h"
#include "imagelib/pbm_failure.h"

namespace {

[[noreturn]] void fail_bad_character(const pbm_reader& reader, int c) {
  fail(reader, "unexpected " + describe_character(c) + " in " + next_row_name(reader) +
                   " (a plain PBM row holds only '0' and '1')");
}

// The vector loop takes what it can straight from the input buffer; one
// character at a time takes the rest: a short tail, the last few pixels, or a
// vector with a character to report. Nothing past the last pixel is taken.
void read_plain_row(pbm_reader& reader, unsigned char* row, int cols) {
  byte_input& bytes = reader.bytes;
  const auto wanted = static_cast<std::size_t>(cols);
  std::size_t filled = 0;
  while (filled < wanted) {
    if (bytes.next == bytes.end && !fill_buffer(bytes))
      fail_short_read(reader, "premature end of file in " + next_row_name(reader));
    bytes.next += reader.kernels.convert_plain(
        bytes.next, static_cast<std::size_t>(bytes.end - bytes.next), row, filled, wanted);
    if (filled == wanted || bytes.next == bytes.end) continue;
    const unsigned char c = *bytes.next++;
    if (c == '0' || c == '1') {
      row[filled++] = static_cast<unsigned char>(c - '0');
    } else if (!is_space(c)) {
      fail_bad_character(reader, c);
    }
  }
}

// A raw row's bytes: a row that fits the buffer is used straight from it
// (until the next read); a longer one is gathered in `row`.
const unsigned char* take_raw_row(pbm_reader& reader, unsigned char* row, int cols) {
  byte_input& bytes = reader.bytes;
  const std::size_t size = packed_size(cols);
  if (bytes.fd < 0 || size <= INPUT_BUFFER_SIZE / 2) {
    if (!have_bytes(bytes, size))
      fail_short_read(reader, "premature end of file in " + next_row_name(reader));
    const unsigned char* packed = bytes.next;
    bytes.next += size;
    return packed;
  }
  if (take_bytes(bytes, row, size) != size)
    fail_short_read(reader, "premature end of file in " + next_row_name(reader));
  return row;
}

// The whitespace that ends a plain image belongs to it, so that what follows
// (the next image, for the next reader of a shared input) starts at its magic
// number. A pipe is not waited on for more than it has given.
void take_trailing_space(byte_input& bytes) {
  for (;;) {
    if (bytes.next == bytes.end && (bytes.file_size == SIZE_MAX || !fill_buffer(bytes))) return;
    if (!is_space(*bytes.next)) return;
    ++bytes.next;
  }
}

row_buffer allocate_row(std::size_t bytes, int pixels) {
  auto* buffer = static_cast<unsigned char*>(
      ::operator new[](bytes == 0 ? 1 : bytes, std::align_val_t{ROW_ALIGNMENT}, std::nothrow));
  if (buffer == nullptr)
    throw pbm_error("out of memory for a row of " + std::to_string(pixels) + " pixels");
  return row_buffer(buffer);
}

}  // namespace

void row_deleter::operator()(unsigned char* row) const {
  ::operator delete[](row, std::align_val_t{ROW_ALIGNMENT});
}

row_buffer pm_allocrow(int count, std::size_t size) {
  return allocate_row(static_cast<std::size_t>(count < 0 ? 0 : count) * size, count);
}

row_buffer pbm_allocrow_packed(int cols, std::size_t slack) {
  return allocate_row(packed_size(cols) + slack, cols);
}

// A plain row is read as pixels and packed in place.
const unsigned char* pbm_reader::read_row(unsigned char* pixel_row) {
  const unsigned char* packed = pixel_row;
  if (header.format == PBM_RAW_FORMAT) {
    packed = take_raw_row(*this, pixel_row, header.cols);
  } else {
    read_plain_row(*this, pixel_row, header.cols);
    pack_pixels(kernels, pixel_row, pixel_row, header.cols);
    if (rows_read + 1 == header.rows) take_trailing_space(bytes);
  }
  ++rows_read;
  return packed;
}

// Unpacks from the last pixel back: pixel i lands at or after byte i / 8, so
// in place each byte is read before a pixel overwrites it.
void pbm_readpbmrow(pbm_reader& reader, unsigned char* row, int cols, int format) {
  (void)format;
  const unsigned char* packed = reader.read_row(row);
  for (std::size_t i = static_cast<std::size_t>(cols < 0 ? 0 : cols); i-- > 0;)
    row[i] = (packed[i / 8] >> (7 - i % 8)) & 1;
}
