#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "imagelib/input_failure.h"
#include "imagelib/pbm.h"
#include "imagelib/pbm_whitespace.h"

namespace {

std::string describe_character(int c) {
  if (c >= 0x21 && c <= 0x7E) return std::string("'") + static_cast<char>(c) + "'";
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02x", c);
  return std::string("byte ") + hex;
}

void read_plain_row(pbm_input& input, unsigned char* row, int cols) {
  for (int i = 0; i < cols; ++i) {
    int c;
    do {
      c = getc_unlocked(input.file);
    } while (is_pbm_space(c));
    if (c == '0' || c == '1') {
      row[i] = static_cast<unsigned char>(c - '0');
    } else if (c == EOF) {
      fail_short_read(input, "premature end of file in " + row_position(input));
    } else {
      fail(input, "unexpected " + describe_character(c) + " in " + row_position(input) +
                      " (a plain PBM row holds only '0' and '1')");
    }
  }
}

// Reads the packed bytes into the front of the row, then unpacks them from the
// last byte backward: byte k lands on pixels 8k..8k+7, at or after k, so every
// byte is read before its pixels overwrite it.
void read_raw_row(pbm_input& input, unsigned char* row, int cols) {
  const std::size_t packed_size = (static_cast<std::size_t>(cols) + 7) / 8;
  if (std::fread(row, 1, packed_size, input.file) != packed_size)
    fail_short_read(input, "premature end of file in " + row_position(input));
  for (std::size_t k = packed_size; k-- > 0;) {
    const unsigned packed = row[k];
    const std::size_t first = k * 8;
    const std::size_t last = std::min(first + 8, static_cast<std::size_t>(cols));
    for (std::size_t i = first; i < last; ++i)
      row[i] = (packed >> (7 - (i - first))) & 1;
  }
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
