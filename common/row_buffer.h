// Room for a row, allocated once an image and held while it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Rows start on a cache line, so that vector loads and stores of a row never
// straddle two.
constexpr std::size_t ROW_ALIGNMENT = 64;

struct row_deleter {
  void operator()(unsigned char* row) const;
};
using row_buffer = std::unique_ptr<unsigned char[], row_deleter>;

// `bytes` uninitialised bytes, or an empty buffer if there is no memory for
// them. A size of SIZE_MAX (what times_or_max gives for a product that does
// not fit) always fails.
row_buffer allocate_row(std::size_t bytes);

// a * b, or SIZE_MAX where it does not fit a size_t (as on 32-bit systems),
// so that a size that wraps is never allocated.
constexpr std::size_t times_or_max(std::size_t a, std::size_t b) {
  return b != 0 && a > SIZE_MAX / b ? SIZE_MAX : a * b;
}
