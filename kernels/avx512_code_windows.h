// Decoding the plain codes of a row 64 characters at a time with AVX-512
// byte permutes: what rows of many short codes (dithering) need.
//
// All that a window's codes need is worked out for the whole window at
// once: which characters are codes and which are strays, and, in the lane
// of each character, the byte and count of the code starting there and the
// byte of the two digits starting there. A step per code is then a bit
// scan, two loads and two stores: the lone bytes before the code, picked
// from every other lane, and the code's run.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernels/avx512_run_codes.h"
#include "kernels/kernel_set.h"
#include "raster/row_codes.h"

#if ATKRASTER_WITH_AVX512
#include <immintrin.h>

namespace code_windows_avx512 {

using run_codes_avx512::byte_vector;
using run_codes_avx512::bytes_of;
using run_codes_avx512::load;
using run_codes_avx512::make_bytes;

// How many bytes the code starting with character c gives, 0 for
// characters that start no code; and the value of c as a hex digit.
constexpr int count_of(int c) {
  const code_meaning meaning = CODE_MEANINGS[static_cast<unsigned>(c)];
  return meaning.kind >= code_kind::white_run ? meaning.value : 0;
}
constexpr int nibble_of(int c) {
  const code_meaning meaning = CODE_MEANINGS[static_cast<unsigned>(c)];
  return meaning.kind == code_kind::digit ? meaning.value : 0;
}
static_assert(code_kind::white_run < code_kind::black_run &&
              code_kind::white_run < code_kind::repeat);

// Tables of the 128 seven-bit characters, in halves for a two-source byte
// permute; characters from 0x80 on are strays, whatever their entry.
using char_table = std::array<byte_vector, 2>;
alignas(64) inline constexpr char_table COUNTS = {
    make_bytes([](int c) { return count_of(c); }),
    make_bytes([](int c) { return count_of(64 + c); })};
alignas(64) inline constexpr char_table NIBBLES = {
    make_bytes([](int c) { return nibble_of(c); }),
    make_bytes([](int c) { return nibble_of(64 + c); })};

// Lane i of a window and the vector after it side by side picks lane i + 1
// or i + 2; lane k of EVERY_OTHER picks lane 2k (mod 64).
alignas(64) inline constexpr byte_vector ONE_ON = make_bytes([](int j) { return j + 1; });
alignas(64) inline constexpr byte_vector TWO_ON = make_bytes([](int j) { return j + 2; });
alignas(64) inline constexpr byte_vector EVERY_OTHER = make_bytes([](int k) { return 2 * k % 64; });

ATKRASTER_TARGET_AVX512 inline __m512i look_up(const char_table& table, __m512i chars) {
  return _mm512_permutex2var_epi8(load(table[0]), chars, load(table[1]));
}

ATKRASTER_TARGET_AVX512 inline std::uint64_t between(__m512i chars, int low, int high) {
  return _cvtmask64_u64(
      _mm512_cmple_epu8_mask(_mm512_sub_epi8(chars, bytes_of(low)), bytes_of(high - low)));
}

ATKRASTER_TARGET_AVX512 inline std::uint64_t hex_digits_in(__m512i chars) {
  return between(chars, '0', '9') | between(chars, 'a', 'f');
}

// A window of 64 characters, read with the 64 after it.
struct code_window {
  std::uint64_t codes;                      // where codes (solid runs, repeat prefixes) start
  std::uint64_t repeats;                    // which of them are repeat prefixes
  std::uint64_t stray;                      // characters that are neither digits nor codes, and
                                            // repeat prefixes without their two digits
  __m512i pairs;                            // lane i: the byte of the digits at i and i + 1
  alignas(64) std::uint8_t code_byte[64];   // the byte of a code at i
  alignas(64) std::uint8_t code_count[64];  // and how many of it
};

ATKRASTER_TARGET_AVX512 inline void read_window(const unsigned char* chars_at,
                                                code_window& window) {
  const __m512i chars = _mm512_loadu_si512(chars_at);
  const __m512i ahead = _mm512_loadu_si512(chars_at + 64);
  const std::uint64_t digits = hex_digits_in(chars);
  const std::uint64_t digits_ahead = hex_digits_in(ahead);
  const std::uint64_t repeats = between(chars, REPEAT_BASE + 2, REPEAT_BASE + MAX_REPEATED_RUN);
  const std::uint64_t whites = between(chars, WHITE_RUN_BASE + 1, WHITE_RUN_BASE + MAX_SOLID_RUN);
  const std::uint64_t blacks = between(chars, BLACK_RUN_BASE + 1, BLACK_RUN_BASE + MAX_SOLID_RUN);
  const std::uint64_t digit_after = digits >> 1 | digits_ahead << 63;
  const std::uint64_t digit_two_after = digits >> 2 | digits_ahead << 62;
  window.stray =
      ~(digits | repeats | whites | blacks) | (repeats & ~(digit_after & digit_two_after));
  window.repeats = repeats;
  window.codes = (repeats | whites | blacks) &
                 (window.stray == 0 ? ~std::uint64_t{0}
                                    : _bzhi_u64(~std::uint64_t{0}, __builtin_ctzll(window.stray)));

  const __m512i nibbles = look_up(NIBBLES, chars);
  const __m512i nibbles_ahead = look_up(NIBBLES, ahead);
  const __m512i next_nibbles = _mm512_permutex2var_epi8(nibbles, load(ONE_ON), nibbles_ahead);
  const __m512i second_next_nibbles =
      _mm512_permutex2var_epi8(nibbles, load(TWO_ON), nibbles_ahead);
  window.pairs = _mm512_or_si512(_mm512_slli_epi16(nibbles, 4), next_nibbles);
  __m512i code_byte = _mm512_or_si512(_mm512_slli_epi16(next_nibbles, 4), second_next_nibbles);
  code_byte = _mm512_mask_mov_epi8(code_byte, whites, _mm512_setzero_si512());
  code_byte = _mm512_mask_mov_epi8(code_byte, blacks, bytes_of(0xFF));
  _mm512_store_si512(window.code_byte, code_byte);
  _mm512_store_si512(window.code_count, look_up(COUNTS, chars));
}

// Stores the bytes of the digit pairs starting at `at`, `at` + 2, ...: 32
// bytes, of which the caller keeps those that are lone bytes.
ATKRASTER_TARGET_AVX512 inline void store_lone_bytes(const code_window& window, unsigned at,
                                                     std::uint8_t* to) {
  const __m512i lanes = _mm512_add_epi8(load(EVERY_OTHER), _mm512_set1_epi8(static_cast<char>(at)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to),
                      _mm512_castsi512_si256(_mm512_permutexvar_epi8(lanes, window.pairs)));
}

constexpr std::size_t RUN_STORE = 32;
static_assert(RUN_STORE <= DECODE_SLACK && MAX_SOLID_RUN <= RUN_STORE &&
              MAX_REPEATED_RUN <= RUN_STORE);

// Plain codes, a window at a time, while the characters of two windows are
// ready and the codes fit the row; stops before anything else.
ATKRASTER_TARGET_AVX512 inline const unsigned char* decode_codes(const unsigned char* next,
                                                                 const unsigned char* end,
                                                                 std::uint8_t* packed,
                                                                 std::size_t& filled_out,
                                                                 std::size_t size) {
  std::size_t filled = filled_out;
  code_window window;
  while (end - next >= 128) {
    read_window(next, window);
    unsigned at = 0;  // where the lone digits before the next code start
    for (std::uint64_t codes = window.codes; codes != 0; codes &= codes - 1) {
      const auto code_at = static_cast<unsigned>(__builtin_ctzll(codes));
      const unsigned lone = code_at - at;
      const unsigned count = window.code_count[code_at];
      if (lone % 2 != 0 || lone / 2 + count > size - filled) {  // digits apart, or no room
        filled_out = filled;
        return next + at;
      }
      store_lone_bytes(window, at, packed + filled);
      filled += lone / 2;
      std::memset(packed + filled, window.code_byte[code_at], RUN_STORE);
      filled += count;
      at = code_at + 1 + 2 * static_cast<unsigned>((window.repeats >> code_at) & 1);
    }
    // The lone bytes after the last code, up to a stray or the window's end.
    const unsigned stop =
        window.stray == 0 ? 64 : static_cast<unsigned>(__builtin_ctzll(window.stray));
    if (at < stop) {
      const std::size_t lone_bytes = std::min<std::size_t>((stop - at) / 2, size - filled);
      store_lone_bytes(window, at, packed + filled);
      filled += lone_bytes;
      at += 2 * static_cast<unsigned>(lone_bytes);
    }
    next += at;
    if (window.stray != 0 || at < 62) break;
  }
  filled_out = filled;
  return next;
}

}  // namespace code_windows_avx512

#endif
