#include "raster/row_encoder.h"

#include <algorithm>
#include <memory>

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

inline void extend(output_stream& out, const run_code_table& codes, open_run& run,
                   std::uint8_t mirrored) {
  if (mirrored != run.mirrored) {
    close_run(out, codes, run);
    run = {0, mirrored};
  }
  ++run.count;  // also opens the row's first run when it is 0x00
}

// Bytes are scanned in blocks of up to BLOCK, held after the open run's byte.
constexpr std::uint32_t BLOCK = 32;

struct block_masks {
  std::uint32_t repeats;   // bit i: byte i equals the byte before it
  std::uint32_t not_lone;  // bit i: byte i is 0x00 or 0xFF or equals a neighbour
};

// bytes[0] is the open run's byte, bytes[1..BLOCK] the block, and one byte
// after them is read too.
block_masks find_runs(const std::uint8_t* bytes) {
  block_masks masks{0, 0};
#ifdef __SSE2__
  for (int half = 0; half < 2; ++half) {
    const auto at = [&](int offset) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + offset + 16 * half));
    };
    const __m128i current = at(1);
    const __m128i repeats = _mm_cmpeq_epi8(current, at(0));
    const __m128i solid = _mm_or_si128(_mm_cmpeq_epi8(current, _mm_setzero_si128()),
                                       _mm_cmpeq_epi8(current, _mm_set1_epi8(-1)));
    const __m128i not_lone =
        _mm_or_si128(_mm_or_si128(repeats, solid), _mm_cmpeq_epi8(current, at(2)));
    masks.repeats |= static_cast<std::uint32_t>(_mm_movemask_epi8(repeats)) << (16 * half);
    masks.not_lone |= static_cast<std::uint32_t>(_mm_movemask_epi8(not_lone)) << (16 * half);
  }
#else
  for (std::uint32_t i = 0; i < BLOCK; ++i) {
    const std::uint8_t byte = bytes[i + 1];
    const bool repeat = byte == bytes[i];
    const bool lone = !repeat && byte != bytes[i + 2] && byte != 0x00 && byte != 0xFF;
    masks.repeats |= static_cast<std::uint32_t>(repeat) << i;
    masks.not_lone |= static_cast<std::uint32_t>(!lone) << i;
  }
#endif
  return masks;
}

// Scans `count` bytes (1 to BLOCK) held in bytes[1..count], a stretch at a
// time: bytes that repeat the one before them extend the open run; a byte
// that is not 0x00 or 0xFF and differs from both neighbours is a run of one,
// its two hex digits, and a stretch of those is copied in one go; any other
// byte opens a run. The block's last byte never counts as alone, as the next
// block may repeat it.
void scan_block(output_stream& out, const run_code_table& codes, open_run& run,
                const std::uint8_t* bytes, std::uint32_t count) {
  // 64 bits wide, so that both masks have stops past the block's end.
  const std::uint64_t in_block = (std::uint64_t{1} << count) - 1;
  const block_masks masks = find_runs(bytes);
  const std::uint64_t not_repeats = ~(masks.repeats & in_block);
  const std::uint64_t not_lone = masks.not_lone | ~in_block | (std::uint64_t{1} << (count - 1));
  char digits[2 * BLOCK + 64];
  bool have_digits = false;
  for (std::uint32_t i = 0; i < count;) {
    if (not_repeats >> i & 1) {
      const auto lone = static_cast<std::uint32_t>(__builtin_ctzll(not_lone >> i));
      close_run(out, codes, run);
      if (lone == 0) {
        run = {1, bytes[1 + i]};
        ++i;
        continue;
      }
      if (!have_digits) write_mirrored_hex(bytes + 1, count, digits);
      have_digits = true;
      std::memcpy(output_room(out, 64), digits + 2 * i, 64);
      out.used += 2 * lone;
      i += lone;
      run = {0, bytes[i]};  // nothing open; the next byte differs from this one
    } else {
      const auto repeats = static_cast<std::uint32_t>(__builtin_ctzll(not_repeats >> i));
      run.count += repeats;
      i += repeats;
    }
  }
}

}  // namespace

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

// Every byte but the last is scanned for runs in bulk; the last, full or
// partial, goes through add_byte with the run still open, which ends the line.
void encode_row(output_stream& out, const unsigned char* row, std::int32_t cols) {
  if (cols <= 0) return;
  const run_code_table& codes = short_run_codes();
  const std::size_t last = (static_cast<std::size_t>(cols) - 1) / 8;
  open_run run;
  std::uint8_t bytes[BLOCK + 16] = {};
  for (std::size_t k = 0; k < last;) {
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(BLOCK, last - k));
    bytes[0] = run.mirrored;
    mirrored_pack(row + 8 * k, count, bytes + 1);
    scan_block(out, codes, run, bytes, count);
    k += count;
  }

  // The last byte keeps its pixels in the high bits and zeros below them.
  unsigned last_byte = 0;
  for (std::size_t i = 8 * last; i < static_cast<std::size_t>(cols); ++i)
    last_byte = (last_byte << 1) | (row[i] & 1);
  last_byte <<= 8 - (static_cast<std::size_t>(cols) - 8 * last);

  run_state state;
  state.count = static_cast<std::int32_t>(run.count);
  state.byte = MIRRORED_TO_BYTE[run.mirrored];
  add_byte(state, out, static_cast<std::uint8_t>(last_byte), true);
}
