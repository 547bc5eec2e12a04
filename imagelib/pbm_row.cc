#include <string>

#include "common/message_text.h"
#include "common/whitespace.h"
#include "format/packed_row.h"
#include "imagelib/pbm_failure.h"
#include "imagelib/pbm_reader.h"

namespace {

std::string next_row_name(const pbm_reader& reader) {
  return row_name(reader.rows_read, reader.header.rows);
}

[[noreturn]] void fail_bad_character(const pbm_reader& reader, int c) {
  fail(reader.bytes, "unexpected " + describe_character(c) + " in " + next_row_name(reader) +
                         " (a plain PBM row holds only '0' and '1')");
}

// The vector loop takes what it can straight from the input buffer; one
// character at a time takes the rest: a short tail, the last few pixels, or a
// vector with a character to report. Nothing past the last pixel is taken.
void read_plain_row(pbm_reader& reader, unsigned char* row, std::int32_t cols) {
  byte_input& bytes = reader.bytes;
  const auto wanted = static_cast<std::size_t>(cols);
  std::size_t filled = 0;
  while (filled < wanted) {
    if (bytes.next == bytes.end && !fill_buffer(bytes))
      fail_short_read(bytes, "premature end of file in " + next_row_name(reader));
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
const unsigned char* take_raw_row(pbm_reader& reader, unsigned char* row) {
  byte_input& bytes = reader.bytes;
  const std::size_t size = packed_size(reader.header.cols);
  if (row == nullptr) {
    if (!have_bytes(bytes, size))
      fail_short_read(bytes, "premature end of file in " + next_row_name(reader));
    const unsigned char* packed = bytes.next;
    bytes.next += size;
    return packed;
  }
  if (take_bytes(bytes, row, size) != size)
    fail_short_read(bytes, "premature end of file in " + next_row_name(reader));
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

}  // namespace

const std::uint8_t* pbm_reader::read_row(std::uint8_t*) {
  const unsigned char* packed = row_.get();
  if (header.format == PBM_RAW_FORMAT) {
    packed = take_raw_row(*this, row_.get());
  } else {
    read_plain_row(*this, row_.get(), header.cols);
    pack_pixels(kernels, row_.get(), row_.get(), header.cols);
    if (rows_read + 1 == header.rows) take_trailing_space(bytes);
  }
  ++rows_read;
  return packed;
}

void pbm_reader::finish() {
  close_input(bytes);
}
