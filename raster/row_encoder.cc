#include "raster/row_encoder.h"

#include <algorithm>
#include <array>
#include <memory>

#include "raster/block_kernels.h"
#include "raster/pixel_packing.h"
#include "raster/raster_format.h"

namespace {

// The run open while a row is scanned, its byte mirrored (see pixel_packing.h).
struct open_run {
  std::uint32_t count = 0;
  std::uint8_t mirrored = 0;
};

// The code of every run of up to SHORT_RUN bytes, made once by write_run
// itself and looked up by mirrored byte and count; count 0 has no code.
constexpr std::uint32_t SHORT_RUN = 16;

struct run_code {
  char text[3];
  std::uint8_t length;
};
using run_code_table = std::array<run_code, 256 * (SHORT_RUN + 1)>;

const run_code_table& short_run_codes() {
  static const run_code_table table = [] {
    run_code_table codes{};
    auto scratch = std::make_unique<output_stream>(-1);
    for (unsigned mirrored = 0; mirrored < 256; ++mirrored) {
      for (std::uint32_t count = 1; count <= SHORT_RUN; ++count) {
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

// Writes the open run's code; nothing while no run is open.
inline void close_run(output_stream& out, const run_code_table& codes, const open_run& run) {
  if (run.count > SHORT_RUN) return write_run(out, MIRRORED_TO_BYTE[run.mirrored], run.count);
  const run_code& code = codes[run.mirrored * (SHORT_RUN + 1) + run.count];
  std::memcpy(output_room(out, sizeof code), &code, sizeof code);
  out.used += code.length;
}

// Scans the `count` bytes (1 to BLOCK) of pixels, packed into bytes[1..count]
// (by pack_block, for a whole block). A byte that is not 0x00 or 0xFF and
// differs from both neighbours is a run of one: lone, written as its two hex
// digits. Between the starts of two other runs there are only lone bytes, so
// the loop goes from one such start to the next, copying the digits of the
// lone bytes between in one go, with no branch that depends on the data. The
// block's last byte never counts as lone, as the next block may repeat it.
template <class kernels>
ATKRASTER_ALWAYS_INLINE void scan_block(output_stream& out, const run_code_table& codes,
                                        open_run& run, const unsigned char* pixels,
                                        std::uint8_t* bytes, std::uint32_t count) {
  const block_masks masks =
      count == BLOCK ? kernels::pack_block(pixels, bytes) : baseline_kernels::find_runs(bytes);
  // 64 bits wide, so that not_repeats has a stop past the block's end.
  const std::uint64_t in_block = (std::uint64_t{1} << count) - 1;
  const std::uint64_t not_repeats = ~(masks.repeats & in_block);
  const std::uint64_t starts = not_repeats & in_block;
  const std::uint64_t lone = starts & ~(masks.not_lone | (std::uint64_t{1} << (count - 1)));

  char digits[2 * BLOCK + 64];
  if (lone != 0) {
    kernels::write_hex(bytes + 1, count, digits);
  } else {
    std::memset(digits, 0, sizeof digits);  // copied below, but never counted
  }
  auto done = static_cast<std::uint32_t>(__builtin_ctzll(not_repeats));
  run.count += done;  // the open run goes on through the block's first repeats
  for (std::uint64_t heads = starts & ~lone; heads != 0; heads &= heads - 1) {
    const auto head = static_cast<std::uint32_t>(__builtin_ctzll(heads));
    close_run(out, codes, run);
    std::memcpy(output_room(out, 64), digits + 2 * done, 64);
    out.used += 2 * (head - done);
    const auto length = static_cast<std::uint32_t>(__builtin_ctzll(not_repeats >> (head + 1))) + 1;
    run = {length, bytes[1 + head]};
    done = head + length;
  }
}

template <class kernels>
ATKRASTER_ALWAYS_INLINE run_state scan_full_bytes(output_stream& out, const unsigned char* row,
                                                  std::size_t bytes) {
  const run_code_table& codes = short_run_codes();
  open_run run;
  std::uint8_t block[BLOCK_BUFFER] = {};
  for (std::size_t k = 0; k < bytes;) {
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(BLOCK, bytes - k));
    block[0] = run.mirrored;
    if (count < BLOCK) pack_bytes(row + 8 * k, count, block + 1);
    scan_block<kernels>(out, codes, run, row + 8 * k, block, count);
    k += count;
  }
  run_state state;
  state.count = static_cast<std::int32_t>(run.count);
  state.byte = MIRRORED_TO_BYTE[run.mirrored];
  return state;
}

run_state scan_baseline(output_stream& out, const unsigned char* row, std::size_t bytes) {
  return scan_full_bytes<baseline_kernels>(out, row, bytes);
}

#if ATKRASTER_AVX2
ATKRASTER_TARGET_AVX2 run_state scan_avx2(output_stream& out, const unsigned char* row,
                                          std::size_t bytes) {
  return scan_full_bytes<avx2_kernels>(out, row, bytes);
}
#endif

}  // namespace

std::vector<row_scanner> row_scanners() {
  std::vector<row_scanner> scanners{{ATKRASTER_SSE2 ? "sse2" : "portable", scan_baseline}};
#if ATKRASTER_AVX2
  if (cpu_has_avx2()) scanners.push_back({"avx2", scan_avx2});
#endif
  return scanners;
}

void add_byte(run_state& state, output_stream& out, std::uint8_t byte, bool end_of_row) {
  if (state.count <= 0) {
    state.byte = byte;
    state.count = 1;
  } else if (byte == state.byte) {
    ++state.count;
  } else {
    write_run(out, state.byte, static_cast<std::uint32_t>(state.count));
    state.byte = byte;
    state.count = 1;
  }
  if (end_of_row) {
    write_run(out, state.byte, static_cast<std::uint32_t>(state.count));
    put_char(out, ' ');
    put_char(out, '|');
    put_char(out, '\n');
    state = run_state{};
  }
}

// Every byte but the last is scanned in bulk; the last, full or partial, goes
// through add_byte with the run still open, which ends the line.
void encode_row_with(const row_scanner& scanner, output_stream& out, const unsigned char* row,
                     std::int32_t cols) {
  if (cols <= 0) return;
  const std::size_t last = (static_cast<std::size_t>(cols) - 1) / 8;
  run_state state = scanner.scan(out, row, last);

  // The last byte keeps its pixels in the high bits and zeros below them.
  unsigned last_byte = 0;
  for (std::size_t i = 8 * last; i < static_cast<std::size_t>(cols); ++i)
    last_byte = (last_byte << 1) | (row[i] & 1);
  last_byte <<= 8 - (static_cast<std::size_t>(cols) - 8 * last);
  add_byte(state, out, static_cast<std::uint8_t>(last_byte), true);
}

void encode_row(output_stream& out, const unsigned char* row, std::int32_t cols) {
  static const row_scanner best = row_scanners().back();
  encode_row_with(best, out, row, cols);
}
