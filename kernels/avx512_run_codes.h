// Finding all the runs of a block of 64 mirrored bytes at once, and writing
// their codes together, with AVX-512 byte compresses and permutes: no branch
// and no loop that depends on the data, which is what rows of many short
// runs (noise, dithering, text) need.
//
// The codes are made one byte to a lane, two characters a lane, and the
// characters squeezed together: a lone byte gives its two digits, a solid run
// its letter, and a repeated run its prefix and first digit, with its second
// digit in the lane of its second byte, which gives nothing else.
#pragma once

#include <array>
#include <cstdint>

#include "kernels/target.h"
#include "raster/pixel_packing.h"
#include "raster/run_code_table.h"

#if ATKRASTER_WITH_AVX512
#include <immintrin.h>

namespace run_codes_avx512 {

using byte_vector = std::array<std::uint8_t, 64>;

constexpr byte_vector make_bytes(int (*byte_at)(int)) {
  byte_vector bytes{};
  for (int j = 0; j < 64; ++j)
    bytes[j] = static_cast<std::uint8_t>(byte_at(j));
  return bytes;
}

alignas(64) inline constexpr byte_vector EACH_INDEX = make_bytes([](int j) { return j; });
// Lane i of a vector and the one after it side by side picks lane i + 1.
alignas(64) inline constexpr byte_vector ONE_ON = make_bytes([](int j) { return j + 1; });
alignas(64) inline constexpr byte_vector NEXT_INDEX = make_bytes([](int j) {
  return j < 63 ? j + 1 : 63;
});
// The two characters of lanes 0-31, then of lanes 32-63, in order, from
// vectors of first and of second characters.
alignas(64) inline constexpr std::array<byte_vector, 2> INTERLEAVE = {
    make_bytes([](int j) { return j / 2 + (j % 2 == 1 ? 64 : 0); }),
    make_bytes([](int j) { return 32 + j / 2 + (j % 2 == 1 ? 64 : 0); })};

ATKRASTER_TARGET_AVX512 inline __m512i load(const byte_vector& bytes) {
  return _mm512_load_si512(bytes.data());
}

ATKRASTER_TARGET_AVX512 inline __m512i bytes_of(int value) {
  return _mm512_set1_epi8(static_cast<char>(value));
}

// A block's bytes and, in the lane where each run starts, its length (but
// for the last run, which may go on into the next block).
struct block_runs {
  __m512i length;
  __m512i value;
};

// The lengths of the runs of the 64 mirrored bytes at `block` that start at
// the set bits of `starts` (find_runs only marks where runs go on): the
// starts are squeezed together, each lined up with the next, and the next
// start spread back to the lane of its run's start.
ATKRASTER_TARGET_AVX512 inline block_runs measure_block_runs(const std::uint8_t* block,
                                                             std::uint64_t starts) {
  const __m512i start = _mm512_maskz_compress_epi8(starts, load(EACH_INDEX));
  const __m512i next =
      _mm512_maskz_expand_epi8(starts, _mm512_permutexvar_epi8(load(NEXT_INDEX), start));
  return {_mm512_sub_epi8(next, load(EACH_INDEX)), _mm512_loadu_si512(block)};
}

// Which of the runs starting at the set bits of `written` are over
// SHORT_RUN bytes, the longest that write_run_codes writes.
ATKRASTER_TARGET_AVX512 inline std::uint64_t long_runs(const block_runs& runs,
                                                       std::uint64_t written) {
  return _cvtmask64_u64(_mm512_mask_cmpgt_epu8_mask(written, runs.length, bytes_of(SHORT_RUN)));
}

// Writes the codes of the runs starting at the set bits of `written`, all
// short, out of those starting at the set bits of `starts`, and returns the
// cursor after them. Writes up to 64 bytes past the codes.
ATKRASTER_TARGET_AVX512 inline unsigned char* write_run_codes(unsigned char* cursor,
                                                              const block_runs& runs,
                                                              std::uint64_t written,
                                                              std::uint64_t starts) {
  const __m512i length = runs.length;
  const __m512i value = runs.value;
  const __m512i digit_of = _mm512_broadcast_i32x4(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(MIRRORED_NIBBLE_DIGITS)));
  const __m512i nibble = bytes_of(0x0F);
  const __m512i first_digit = _mm512_shuffle_epi8(digit_of, _mm512_and_si512(value, nibble));
  const __m512i second_digit =
      _mm512_shuffle_epi8(digit_of, _mm512_and_si512(_mm512_srli_epi16(value, 4), nibble));

  // 0x00 and 0xFF are the bytes that are at most 1 once 1 is added; their
  // letters are 'f' + n and 'F' + n, and 'f' - 'F' is 0x20, a bit of 0xFF.
  static_assert(WHITE_RUN_BASE - BLACK_RUN_BASE == 0x20);
  const std::uint64_t solid =
      _cvtmask64_u64(_mm512_cmple_epu8_mask(_mm512_add_epi8(value, bytes_of(1)), bytes_of(1)));
  const std::uint64_t single = starts & (starts >> 1);
  const std::uint64_t lone = written & ~solid & single;
  const std::uint64_t repeated = written & ~solid & ~single;
  const __m512i letter = _mm512_sub_epi8(_mm512_add_epi8(length, bytes_of(WHITE_RUN_BASE)),
                                         _mm512_and_si512(value, bytes_of(0x20)));

  // Characters that are not written stay 0 and are squeezed out.
  __m512i first = _mm512_maskz_mov_epi8(lone, first_digit);
  first = _mm512_mask_mov_epi8(first, written & solid, letter);
  first = _mm512_mask_add_epi8(first, repeated, length, bytes_of(REPEAT_BASE));
  first = _mm512_mask_mov_epi8(first, repeated << 1, second_digit);
  const __m512i second =
      _mm512_mask_mov_epi8(_mm512_maskz_mov_epi8(lone, second_digit), repeated, first_digit);
  for (const byte_vector& half : INTERLEAVE) {
    const __m512i characters = _mm512_permutex2var_epi8(first, load(half), second);
    const __mmask64 kept = _mm512_test_epi8_mask(characters, characters);
    _mm512_storeu_si512(cursor, _mm512_maskz_compress_epi8(kept, characters));
    cursor += __builtin_popcountll(_cvtmask64_u64(kept));
  }
  return cursor;
}

}  // namespace run_codes_avx512

#endif
