// The codes of all short runs, made once by write_run itself, for scanning
// a block at a time: looked up by mirrored byte (see pixel_packing.h) and
// count, from 1 to SHORT_RUN; count 0 has no code.
#pragma once

#include <array>
#include <cstdint>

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

const run_code_table& short_run_codes();
