/*
 * Packs whole bytes through the given kernel set, then any one to seven leftover pixels singly.
 */
#include "kernels/kernel_set.h"

void pack_pixels(const kernel_set& kernels, const unsigned char* pixels, unsigned char* packed,
                 std::int32_t cols) {
  if (cols <= 0) return;
  const auto wanted = static_cast<std::size_t>(cols);
  const std::size_t full_bytes = wanted / 8;
  kernels.pack(pixels, packed, full_bytes);
  if (full_bytes * 8 < wanted) {
    // Stored only once complete: in place, with fewer than 8 columns, packed[0] is pixels[0],
    // still to be read.
    unsigned last = 0;
    for (std::size_t i = full_bytes * 8; i < wanted; ++i)
      last |= static_cast<unsigned>(pixels[i]) << (7 - i % 8);
    packed[full_bytes] = static_cast<unsigned char>(last);
  }
}
