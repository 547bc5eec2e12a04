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

// Output for a block goes through a cursor into room reserved in the
// stream's buffer: a block writes at most 3 characters for each of its up to
// BLOCK + 1 codes, and a copy may store up to 64 characters past them.
constexpr std::size_t BLOCK_ROOM = 3 * (BLOCK + 1) + 64;

unsigned char* reserve_block_room(output_stream& out) {
  return output_room(out, BLOCK_ROOM);
}

// Writes the open run's code at the cursor (nothing while no run is open) and
// returns where the cursor goes on.
inline unsigned char* close_run(output_stream& out, unsigned char* cursor,
                                const run_code_table& codes, const open_run& run) {
  if (run.count > SHORT_RUN) {  // long runs are rare: let write_run take the stream
    out.used = static_cast<std::size_t>(cursor - out.buffer);
    write_run(out, MIRRORED_TO_BYTE[run.mirrored], run.count);
    return reserve_block_room(out);
  }
  const run_code& code = codes[run.mirrored * (SHORT_RUN + 1) + run.count];
  std::memcpy(cursor, &code, sizeof code);
  return cursor + code.length;
}

// A block packed and ready to scan: its bytes after the byte before it,
// which bytes repeat or are lone, and the hex digits of all of them, unless
// the kernels write the codes of its short runs themselves.
struct prepared_block {
  std::uint8_t bytes[BLOCK_BUFFER];
  block_masks masks;
  char digits[2 * BLOCK + 128];  // lone stretches are copied 64 characters at a time
};

template <class kernels>
ATKRASTER_ALWAYS_INLINE void prepare_block(prepared_block& block, const unsigned char* pixels,
                                           std::uint8_t byte_before) {
  block.bytes[0] = byte_before;
  if (byte_before == 0 && kernels::all_white(pixels)) {
    // White space inside white space: one run going on, no digits needed.
    std::memset(block.bytes + 1, 0, BLOCK);
    block.masks = {~std::uint64_t{0}, ~std::uint64_t{0}, 0};
    return;
  }
  block.masks = kernels::pack_block(pixels, block.bytes);
  if constexpr (kernels::WRITES_RUN_CODES) return;  // digits are made if needed
  // Digits are only read for lone bytes; without any, what is copied is
  // never counted.
  if (~block.masks.not_lone != 0) kernels::write_hex(block.bytes + 1, BLOCK, block.digits);
}

// The row's last, shorter block of `count` bytes. Where the row has a whole
// block's worth of bytes, the block that ends with these is packed with the
// vector code and only its tail kept.
template <class kernels>
ATKRASTER_ALWAYS_INLINE void prepare_short_block(prepared_block& block, const unsigned char* row,
                                                 std::size_t bytes, std::uint32_t count,
                                                 std::uint8_t byte_before) {
  block.bytes[0] = byte_before;
  if (bytes >= BLOCK) {
    std::uint8_t window[BLOCK_BUFFER] = {};
    kernels::pack_block(row + 8 * (bytes - BLOCK), window);
    std::memcpy(block.bytes + 1, window + 1 + BLOCK - count, count);
  } else {
    pack_bytes(row + 8 * (bytes - count), count, block.bytes + 1);
  }
  block.masks = find_runs(block.bytes);
  baseline_kernels::write_hex(block.bytes + 1, count, block.digits);
}

// Scans a prepared block of `count` bytes (1 to BLOCK). A byte that is not
// 0x00 or 0xFF and differs from both neighbours is a run of one: lone,
// written as its two hex digits. Between the starts of two other runs there
// are only lone bytes, so the loop goes from one such start to the next,
// copying the digits of the lone bytes between in one go, with no branch that
// depends on the data. The block's last byte never counts as lone, as the
// next block may repeat it.
inline void scan_block(output_stream& out, const run_code_table& codes, open_run& run,
                       const prepared_block& block, std::uint32_t count) {
  const std::uint64_t in_block =
      count == BLOCK ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
  const std::uint64_t repeats = block.masks.repeats & in_block;
  const std::uint64_t starts = ~repeats & in_block;
  const std::uint64_t lone = starts & ~(block.masks.not_lone | (std::uint64_t{1} << (count - 1)));
  // Where each run ends: at the next start, or at the block's end.
  const std::uint64_t stops = starts | ~in_block;

  // The open run goes on through the block's first repeats.
  const std::uint32_t done_at_start =
      stops == 0 ? count : static_cast<std::uint32_t>(__builtin_ctzll(stops));
  run.count += done_at_start;
  std::uint64_t heads = starts & ~lone;
  if (heads == 0) return;
  std::uint32_t done = done_at_start;
  unsigned char* cursor = reserve_block_room(out);
  for (; heads != 0; heads &= heads - 1) {
    const auto head = static_cast<std::uint32_t>(__builtin_ctzll(heads));
    cursor = close_run(out, cursor, codes, run);
    // The digits of the lone bytes before the head: 64 characters first, in
    // 32-byte pieces (one 64-byte store would mostly straddle two cache
    // lines), and 64 more for the long stretches of noise.
    const char* digits = block.digits + 2 * done;
    std::memcpy(cursor, digits, 32);
    std::memcpy(cursor + 32, digits + 32, 32);
    if (head - done > 32) {
      std::memcpy(cursor + 64, digits + 64, 32);
      std::memcpy(cursor + 96, digits + 96, 32);
    }
    cursor += 2 * (head - done);
    // The stop past the last byte is bit 64 - head - 1 of what follows head.
    const std::uint64_t after_head = (stops >> head >> 1) | (std::uint64_t{1} << (63 - head));
    const auto length = static_cast<std::uint32_t>(__builtin_ctzll(after_head)) + 1;
    run = {length, block.bytes[1 + head]};
    done = head + length;
  }
  out.used = static_cast<std::size_t>(cursor - out.buffer);
}

// Writes the codes of the runs in bytes [first, BLOCK) of a packed block,
// finding them all at once: the open run is closed at the first start
// (taking in the bytes before it), the runs between are written together,
// and the last run stays open. Writes nothing and returns false if one of
// the runs between is too long to be written so.
template <class kernels>
ATKRASTER_ALWAYS_INLINE bool write_block_runs(output_stream& out, const run_code_table& codes,
                                              open_run& run, const prepared_block& block,
                                              std::uint32_t first) {
  const std::uint64_t starts = ~block.masks.repeats & (~std::uint64_t{0} << first);
  if (starts == 0) {
    run.count += BLOCK - first;
    return true;
  }
  const std::uint64_t continues = ~(starts >> first) & 1;
  // A run begins at `first`: the open run's end, if that goes on into it.
  const std::uint64_t bounds = starts | (std::uint64_t{1} << first);
  const auto last_start = static_cast<std::uint32_t>(63 - __builtin_clzll(bounds));
  // All but the open run's end and the last run, which stays open.
  const std::uint64_t written = bounds & ~(std::uint64_t{1} << last_start) & ~(continues << first);
  const auto found = kernels::find_block_runs(block.bytes + 1, bounds);
  if (!kernels::runs_short(found, written)) return false;

  const auto first_end = static_cast<std::uint32_t>(
      __builtin_ctzll((bounds >> first >> 1) | (std::uint64_t{1} << 63)) + 1);
  run.count += static_cast<std::uint32_t>(continues) * first_end;
  unsigned char* cursor = close_run(out, reserve_block_room(out), codes, run);
  cursor = kernels::write_run_codes(cursor, found, written, bounds);
  run = {static_cast<std::uint32_t>(BLOCK) - last_start, block.bytes[1 + last_start]};
  out.used = static_cast<std::size_t>(cursor - out.buffer);
  return true;
}

run_state left_open(const open_run& run) {
  run_state state;
  state.count = static_cast<std::int32_t>(run.count);
  state.byte = MIRRORED_TO_BYTE[run.mirrored];
  return state;
}

// Blocks are prepared a few at a time and then scanned: copying digits just
// written would wait for the stores to finish, and by the time a block is
// scanned they have. Without digits to copy, fewer at a time measure faster.
template <class kernels>
constexpr std::size_t BLOCKS_AHEAD = kernels::WRITES_RUN_CODES ? 4 : 8;

template <class kernels>
ATKRASTER_ALWAYS_INLINE run_state scan_full_bytes(output_stream& out, const unsigned char* row,
                                                  std::size_t bytes) {
  const run_code_table& codes = short_run_codes();
  open_run run;
  constexpr std::size_t ahead = BLOCKS_AHEAD<kernels>;
  prepared_block blocks[ahead];
  std::uint8_t byte_before = 0;
  const std::size_t whole_blocks = bytes / BLOCK;
  for (std::size_t first = 0; first < whole_blocks; first += ahead) {
    const std::size_t ready = std::min(ahead, whole_blocks - first);
    for (std::size_t b = 0; b < ready; ++b) {
      prepare_block<kernels>(blocks[b], row + 8 * BLOCK * (first + b), byte_before);
      byte_before = blocks[b].masks.last_byte;
    }
    for (std::size_t b = 0; b < ready; ++b) {
      if constexpr (kernels::WRITES_RUN_CODES) {
        if (write_block_runs<kernels>(out, codes, run, blocks[b], 0)) continue;
        blocks[b].masks = find_runs(blocks[b].bytes);
        kernels::write_hex(blocks[b].bytes + 1, BLOCK, blocks[b].digits);
      }
      scan_block(out, codes, run, blocks[b], BLOCK);
    }
  }
  if (const auto rest = static_cast<std::uint32_t>(bytes % BLOCK); rest != 0) {
    if constexpr (kernels::WRITES_RUN_CODES) {
      // The block that ends with the rest, packed whole, has the rest's runs
      // at its end, with the true byte before them.
      if (bytes >= BLOCK) {
        blocks[0].bytes[0] = 0;
        blocks[0].masks = kernels::pack_block(row + 8 * (bytes - BLOCK), blocks[0].bytes);
        if (write_block_runs<kernels>(out, codes, run, blocks[0], BLOCK - rest))
          return left_open(run);
      }
    }
    prepare_short_block<kernels>(blocks[0], row, bytes, rest, byte_before);
    scan_block(out, codes, run, blocks[0], rest);
  }
  return left_open(run);
}

run_state scan_baseline(output_stream& out, const unsigned char* row, std::size_t bytes) {
  return scan_full_bytes<baseline_kernels>(out, row, bytes);
}

#if ATKRASTER_AVX2
ATKRASTER_TARGET_AVX2 run_state scan_avx2(output_stream& out, const unsigned char* row,
                                          std::size_t bytes) {
  return scan_full_bytes<avx2_kernels>(out, row, bytes);
}

ATKRASTER_TARGET_AVX512 run_state scan_avx512(output_stream& out, const unsigned char* row,
                                              std::size_t bytes) {
  return scan_full_bytes<avx512_kernels>(out, row, bytes);
}
#endif

}  // namespace

std::vector<row_scanner> row_scanners() {
  std::vector<row_scanner> scanners{{ATKRASTER_SSE2 ? "sse2" : "portable", scan_baseline}};
#if ATKRASTER_AVX2
  if (cpu_has_avx2()) scanners.push_back({"avx2", scan_avx2});
  if (cpu_has_avx512()) scanners.push_back({"avx512", scan_avx512});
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

const row_scanner& best_row_scanner() {
  static const row_scanner best = row_scanners().back();
  return best;
}

void encode_row(output_stream& out, const unsigned char* row, std::int32_t cols) {
  encode_row_with(best_row_scanner(), out, row, cols);
}
