// Writing the code of a run of any length (format/datastream.h says what the
// codes are). The writer and the kernels both write runs through it.
#pragma once

#include <cstdint>

#include "common/output_stream.h"

// The run open while a row is encoded: `count` bytes equal to `byte`; a
// count of 0 or less means none is open.
struct run_state {
  std::int32_t count = 0;
  std::uint8_t byte = 0;
};

// Writes the code of a run of `count` (at least 1) bytes equal to `byte`:
// full chunks first, then the rest.
void write_run(output_stream& out, std::uint8_t byte, std::uint32_t count);
