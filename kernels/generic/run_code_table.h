// The codes of all short runs, looked up by count (1 to SHORT_RUN; count 0
// has no code) and byte, for the block scanners: a run's code is then one
// copy. Made when the program is compiled, from code_of_run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "format/datastream.h"

// Runs up to the longest a repeat prefix counts; longer ones are rare and
// go through write_run.
constexpr std::uint32_t SHORT_RUN = MAX_REPEATED_RUN;
static_assert(SHORT_RUN <= MAX_SOLID_RUN, "a short solid run must be one letter");

using run_code_table = std::array<run_code, 256 * (SHORT_RUN + 1)>;

constexpr run_code_table make_short_run_codes() {
  run_code_table codes{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (std::uint32_t count = 1; count <= SHORT_RUN; ++count)
      codes[count * 256 + byte] = code_of_run(static_cast<std::uint8_t>(byte), count);
  }
  return codes;
}
inline constexpr run_code_table SHORT_RUN_CODES = make_short_run_codes();

inline const run_code& short_run_code(std::uint8_t byte, std::size_t count) {
  return SHORT_RUN_CODES[count * 256 + byte];
}
