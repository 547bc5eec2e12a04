// Writing the codes of a row's runs straight into the output buffer, shared
// by the block scanners of every family.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/output_stream.h"
#include "format/run_code.h"
#include "kernels/generic/block.h"
#include "kernels/generic/run_code_table.h"

// Output for a block goes through a cursor into room reserved in the
// stream's buffer: a block writes at most 3 characters for each of its up to
// BLOCK + 1 codes, and a copy may store up to 64 characters past them.
constexpr std::size_t BLOCK_ROOM = 3 * (BLOCK + 1) + 64;

inline unsigned char* reserve_block_room(output_stream& out) {
  return output_room(out, BLOCK_ROOM);
}

// Writes the open run's code at the cursor (nothing while no run is open) and
// returns where the cursor goes on.
inline unsigned char* close_run(output_stream& out, unsigned char* cursor, const run_state& run) {
  const auto count = static_cast<std::uint32_t>(run.count);
  if (count > SHORT_RUN) {  // long runs are rare: let write_run take the stream
    commit_output(out, cursor);
    write_run(out, run.byte, count);
    return reserve_block_room(out);
  }
  const run_code& code = short_run_code(run.byte, count);
  std::memcpy(cursor, &code, sizeof code);
  return cursor + code.length;
}
