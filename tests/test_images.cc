/*
 * Fills a bitmap, one byte a pixel, from a generator seeded anew in each call, either pixel by
 * pixel at a fixed density or in runs of a repeated byte.
 */
#include "tests/test_images.h"

#include <random>
#include <vector>

namespace {

// Byte lengths of runs at and around the limits of the codes and of blocks.
constexpr int RUN_LENGTHS[] = {1, 2, 15, 16, 17, 19, 20, 21, 32, 33, 40, 41, 63, 64, 65};

}  // namespace

bitmap make_image(std::uint64_t seed, int cols, int rows, shape kind) {
  std::mt19937_64 random(seed);
  bitmap image{cols, rows, std::vector<unsigned char>(static_cast<std::size_t>(cols) * rows)};
  // Indexed by `shape`, so the order must match the enum: 0 never exceeds a draw, 256 always does.
  const unsigned black_per_256[] = {0, 16, 128, 240, 256};
  for (int r = 0; r < rows; ++r) {
    unsigned char* row = image.pixels.data() + static_cast<std::size_t>(r) * cols;
    if (kind != shape::runs) {
      for (int c = 0; c < cols; ++c)
        row[c] = (random() % 256) < black_per_256[static_cast<int>(kind)];
      continue;
    }
    for (int c = 0; c < cols;) {
      const std::uint64_t pick = random();
      const std::uint8_t byte = pick % 3 == 0 ? 0x00 : pick % 3 == 1 ? 0xFF : (pick >> 8) & 0xFF;
      const int length = RUN_LENGTHS[(pick >> 16) % (sizeof RUN_LENGTHS / sizeof RUN_LENGTHS[0])];
      // Lengths count bytes of 8 pixels, high bit leftmost; the row's end cuts a run short.
      for (int n = 0; n < 8 * length && c < cols; ++n, ++c)
        row[c] = (byte >> (7 - n % 8)) & 1;
    }
  }
  return image;
}
