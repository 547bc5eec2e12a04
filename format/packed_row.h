// A row packed eight pixels a byte, the leftmost in the high bit, 1 for
// black: how both formats and the kernels hold a row in memory. A raw PBM
// row is this as it stands in the file; a datastream's row line codes it.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes of a packed row of `cols` pixels.
constexpr std::size_t packed_size(std::int32_t cols) {
  return cols <= 0 ? 0 : (static_cast<std::size_t>(cols) + 7) / 8;
}

// The bits of a row's last byte that are pixels: its high cols % 8 bits, or
// all eight.
constexpr std::uint8_t last_byte_mask(std::int32_t cols) {
  return static_cast<std::uint8_t>(0xFF00u >> (cols % 8 == 0 ? 8 : cols % 8));
}
