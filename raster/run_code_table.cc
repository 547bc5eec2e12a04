/*
 * Builds on first use, by running write_run into a scratch stream, a table of the codes for every
 * byte value and short count; later calls return the same table.
 */
#include "raster/run_code_table.h"

#include <cstring>
#include <memory>

#include "raster/pixel_packing.h"

const run_code_table& short_run_codes() {
  static const run_code_table table = [] {
    run_code_table codes{};
    auto scratch = std::make_unique<output_stream>(-1);
    for (unsigned mirrored = 0; mirrored < 256; ++mirrored) {
      for (std::uint32_t count = 1; count <= SHORT_RUN; ++count) {
        // Each code must start at the buffer's front, where the copy below reads.
        scratch->used = 0;
        write_run(*scratch, MIRRORED_TO_BYTE[mirrored], count);
        run_code& code = codes[mirrored * (SHORT_RUN + 1) + count];
        std::memcpy(code.text, scratch->buffer, scratch->used);
        code.length = static_cast<std::uint8_t>(scratch->used);
      }
    }
    return codes;
  }();
  return table;
}
