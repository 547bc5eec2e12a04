#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "imagelib/input_failure.h"
#include "imagelib/pbm.h"
#include "imagelib/pbm_whitespace.h"
#include "imagelib/row_kernels.h"

namespace {

std::string describe_character(int c) {
  if (c >= 0x21 && c <= 0x7E) return std::string("'") + static_cast<char>(c) + "'";
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02x", c);
  return std::string("byte ") + hex;
}

[[noreturn]] void fail_bad_character(const pbm_input& input, int c) {
  fail(input, "unexpected " + describe_character(c) + " in " + row_position(input) +
                  " (a plain PBM row holds only '0' and '1')");
}

// Turns the characters in row[from..to) into pixels in place, from row[from]
// on, skipping whitespace; returns where the pixels end. The vector loop
// takes what it can; one character at a time takes the rest: a short tail,
// or a vector with a character to report.
std::size_t convert_plain_characters(const pbm_input& input, unsigned char* row, std::size_t from,
                                     std::size_t to) {
  static const row_reader_kernels best = row_reader_kernel_sets().back();
  std::size_t filled = from;
  for (std::size_t i = from; i < to;) {
    i = best.convert_plain(row, &filled, i, to);
    if (i == to) break;
    const unsigned char c = row[i++];
    if (c == '0' || c == '1') {
      row[filled++] = static_cast<unsigned char>(c - '0');
    } else if (!is_pbm_space(c)) {
      fail_bad_character(input, c);
    }
  }
  return filled;
}

// Each read asks for exactly the pixels still missing, and every character
// gives at most one, so nothing past the row's last pixel is read.
void read_plain_row(pbm_input& input, unsigned char* row, int cols) {
  std::size_t filled = 0;
  const auto wanted = static_cast<std::size_t>(cols);
  while (filled < wanted) {
    const std::size_t got = std::fread(row + filled, 1, wanted - filled, input.file);
    if (got == 0) fail_short_read(input, "premature end of file in " + row_position(input));
    filled = convert_plain_characters(input, row, filled, filled + got);
  }
}

// Reads the packed bytes into the front of the row and unpacks them in place.
void read_raw_row(pbm_input& input, unsigned char* row, int cols) {
  const auto wanted = static_cast<std::size_t>(cols);
  const std::size_t full_bytes = wanted / 8;
  const std::size_t packed_size = (wanted + 7) / 8;
  if (std::fread(row, 1, packed_size, input.file) != packed_size)
    fail_short_read(input, "premature end of file in " + row_position(input));

  if (full_bytes < packed_size) {  // the partial last byte: only its high bits are pixels
    const unsigned packed = row[full_bytes];
    for (std::size_t i = full_bytes * 8; i < wanted; ++i)
      row[i] = (packed >> (7 - i % 8)) & 1;
  }
  static const row_reader_kernels best = row_reader_kernel_sets().back();
  best.unpack(row, full_bytes);
}

}  // namespace

std::unique_ptr<unsigned char[]> pm_allocrow(int count, std::size_t size) {
  const std::size_t bytes = static_cast<std::size_t>(count < 0 ? 0 : count) * size;
  unsigned char* buffer = new (std::nothrow) unsigned char[bytes == 0 ? 1 : bytes];
  if (buffer == nullptr)
    throw pbm_error("out of memory for a row of " + std::to_string(count) + " pixels");
  return std::unique_ptr<unsigned char[]>(buffer);
}

void pbm_readpbmrow(pbm_input& input, unsigned char* row, int cols, int format) {
  if (format == PBM_RAW_FORMAT) {
    read_raw_row(input, row, cols);
  } else {
    read_plain_row(input, row, cols);
  }
  ++input.rows_read;
}
