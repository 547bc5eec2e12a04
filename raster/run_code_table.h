// The codes of all short runs, for scanning a block at a time: looked up by
// mirrored byte (see pixel_packing.h) and count, from 1 to SHORT_RUN; count
// 0 has no code. They are what write_run writes (a test holds the two
// together), made when the program is compiled: made when it starts, they
// took a few percent of the time a small image takes.
#pragma once

#include <array>
#include <cstdint>

#include "raster/pixel_packing.h"
#include "raster/raster_format.h"

// Runs up to the longest a repeat prefix counts; longer ones are rare and
// go through write_run.
constexpr std::uint32_t SHORT_RUN = MAX_REPEATED_RUN;
static_assert(SHORT_RUN <= MAX_SOLID_RUN, "a short solid run must be one letter");

struct run_code {
  char text[3];
  std::uint8_t length;
};
using run_code_table = std::array<run_code, 256 * (SHORT_RUN + 1)>;

// The code of a run of `count` (1 to SHORT_RUN) bytes equal to `byte`.
constexpr run_code short_run_code(std::uint8_t byte, std::uint32_t count) {
  if (byte == 0x00) return {{static_cast<char>(WHITE_RUN_BASE + count), 0, 0}, 1};
  if (byte == 0xFF) return {{static_cast<char>(BLACK_RUN_BASE + count), 0, 0}, 1};
  const char high = hex_digits[byte >> 4];
  const char low = hex_digits[byte & 15];
  if (count == 1) return {{high, low, 0}, 2};
  return {{static_cast<char>(REPEAT_BASE + static_cast<int>(count)), high, low}, 3};
}

constexpr run_code_table make_short_run_codes() {
  run_code_table codes{};
  for (unsigned mirrored = 0; mirrored < 256; ++mirrored) {
    for (std::uint32_t count = 1; count <= SHORT_RUN; ++count)
      codes[mirrored * (SHORT_RUN + 1) + count] = short_run_code(MIRRORED_TO_BYTE[mirrored], count);
  }
  return codes;
}
inline constexpr run_code_table SHORT_RUN_CODES = make_short_run_codes();
