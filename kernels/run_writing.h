// Writing the codes of a row's runs straight into the output buffer, shared
// by the block scanners of every family.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/output_stream.h"
#include "format/run_code.h"
#include "kernels/block.h"
#include "kernels/kernel_set.h"
#include "kernels/run_code_table.h"

// The run open while a row is scanned.
struct open_run {
  std::uint32_t count = 0;
  std::uint8_t byte = 0;
};

// Output for a block goes through a cursor into room reserved in the
// stream's buffer: a block writes at most 3 characters for each of its up to
// BLOCK + 1 codes, and a copy may store up to 64 characters past them.
constexpr std::size_t BLOCK_ROOM = 3 * (BLOCK + 1) + 64;

inline unsigned char* reserve_block_room(output_stream& out) {
  return output_room(out, BLOCK_ROOM);
}

// Writes the open run's code at the cursor (nothing while no run is open) and
// returns where the cursor goes on.
inline unsigned char* close_run(output_stream& out, unsigned char* cursor, const open_run& run) {
  if (run.count > SHORT_RUN) {  // long runs are rare: let write_run take the stream
    out.used = static_cast<std::size_t>(cursor - out.buffer);
    write_run(out, run.byte, run.count);
    return reserve_block_room(out);
  }
  const run_code& code = short_run_code(run.byte, run.count);
  std::memcpy(cursor, &code, sizeof code);
  return cursor + code.length;
}

inline run_state left_open(const open_run& run) {
  return {static_cast<std::int32_t>(run.count), run.byte};
}
