// What each character means in a row line, and word-at-a-time helpers for
// runs of hex digits, shared by the datastream reader and the kernels that
// decode rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "raster/pixel_packing.h"
#include "raster/raster_format.h"

// What a character means in a row: a whole code (a solid run of `value`
// bytes), the start of one (a repeat prefix for `value` copies, or a digit
// of value `value`), the row's end, or nothing (space) or a fault.
// The kinds from `digit` on start a code.
enum class code_kind : std::uint8_t { bad, space, row_end, digit, white_run, black_run, repeat };
struct code_meaning {
  code_kind kind = code_kind::bad;
  std::uint8_t value = 0;
};

constexpr std::array<code_meaning, 256> make_code_meanings() {
  std::array<code_meaning, 256> table{};
  for (const char c : {' ', '\t', '\n', '\r', '\v', '\f'})
    table[static_cast<unsigned char>(c)] = {code_kind::space, 0};
  table['|'] = {code_kind::row_end, 0};
  for (std::uint32_t n = 1; n <= MAX_SOLID_RUN; ++n) {
    table[WHITE_RUN_BASE + n] = {code_kind::white_run, static_cast<std::uint8_t>(n)};
    table[BLACK_RUN_BASE + n] = {code_kind::black_run, static_cast<std::uint8_t>(n)};
  }
  for (std::uint32_t n = 2; n <= MAX_REPEATED_RUN; ++n)
    table[REPEAT_BASE + n] = {code_kind::repeat, static_cast<std::uint8_t>(n)};
  for (std::uint8_t digit = 0; digit < 16; ++digit)
    table[static_cast<unsigned char>(hex_digits[digit])] = {code_kind::digit, digit};
  return table;
}
constexpr std::array<code_meaning, 256> CODE_MEANINGS = make_code_meanings();

constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ULL;

// One bit a lane, lane i to bit i, from lanes that are 0x80 or 0: the
// multiplier moves bit 8i + 7 to bit 56 + i, and no two products meet.
inline unsigned gather_lane_bits(std::uint64_t lanes) {
  return static_cast<unsigned>(((lanes >> 7) * 0x0102040810204080ULL) >> 56);
}

// Each byte of the result has its high bit set where that character of
// `chars` is one of "0123456789abcdef". Each range test is an add: with the
// high bits cleared first, a byte plus an addend below 0x80 cannot carry
// into the next byte.
inline std::uint64_t lanes_between(std::uint64_t chars, unsigned low, unsigned high) {
  const std::uint64_t low_bits = chars & ~HIGH_BITS;
  const std::uint64_t at_least = low_bits + EVERY_BYTE * (0x80 - low);
  const std::uint64_t above = low_bits + EVERY_BYTE * (0x7F - high);
  return at_least & ~above & ~chars & HIGH_BITS;
}

inline std::uint64_t hex_digit_lanes(std::uint64_t chars) {
  return lanes_between(chars, '0', '9') | lanes_between(chars, 'a', 'f');
}

// Eight hex digits, high digit of each pair first, as four bytes in the
// order they came: '0'..'9' are 0x30..0x39 and 'a'..'f' 0x61..0x66, so a
// digit's value is its low four bits, plus 9 where bit 6 is set.
inline std::uint32_t hex_pairs_to_bytes(std::uint64_t chars) {
  const std::uint64_t nibbles = (chars & (EVERY_BYTE * 0x0F)) + ((chars >> 6) & EVERY_BYTE) * 9;
  std::uint64_t pairs = ((nibbles << 4) | (nibbles >> 8)) & 0x00FF00FF00FF00FFULL;
  pairs = (pairs | (pairs >> 8)) & 0x0000FFFF0000FFFFULL;
  return static_cast<std::uint32_t>(pairs | (pairs >> 16));
}

// Stores the four bytes of `bytes`, the lowest first.
inline void store_four(std::uint8_t* to, std::uint32_t bytes) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  bytes = __builtin_bswap32(bytes);
#endif
  std::memcpy(to, &bytes, sizeof bytes);
}

// How the fast path takes a character where a code starts: a solid run of
// `count` bytes equal to `solid`, a repeat prefix for `count` copies (the
// byte is in the next two digits), or, for `stop`, not at all.
struct fast_code {
  bool stop = true;
  std::uint8_t count = 0;
  std::uint8_t solid = 0;
};

constexpr std::array<fast_code, 256> make_fast_codes() {
  std::array<fast_code, 256> table{};
  for (unsigned c = 0; c < 256; ++c) {
    const code_meaning meaning = CODE_MEANINGS[c];
    if (meaning.kind == code_kind::white_run || meaning.kind == code_kind::repeat)
      table[c] = {false, meaning.value, 0x00};
    if (meaning.kind == code_kind::black_run) table[c] = {false, meaning.value, 0xFF};
  }
  return table;
}
constexpr std::array<fast_code, 256> FAST_CODES = make_fast_codes();
