/*
 * Complements packed rows into one reused buffer, which read_header must allocate before the first
 * read_row.
 */
#include "onebit/inverted.h"

#include "onebit/filter_rows.h"

image_header inverted::read_header() {
  const image_header header = from_.read_header();
  cols_ = header.cols;
  if (header.cols > 0 && header.rows > 0) row_ = filter_row(*this, packed_size(cols_), cols_);
  return header;
}

const std::uint8_t* inverted::read_row(std::uint8_t* room) {
  const std::uint8_t* from = from_.read_row(room);
  const std::size_t bytes = packed_size(cols_);
  std::uint8_t* to = row_.get();
  for (std::size_t k = 0; k < bytes; ++k)
    to[k] = static_cast<std::uint8_t>(~from[k]);
  // The complement turned zero padding into ones; at 10 columns this clears 6 bits of the second
  // byte.
  to[bytes - 1] &= last_byte_mask(cols_);
  return to;
}
