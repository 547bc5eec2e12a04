// Row codes character by character, and the row reader's fast path, which
// takes plain codes (lone bytes, solid runs and repeated bytes with no
// whitespace inside) eight characters at a time with word arithmetic only.
// Most of the codes of noise and dithering are lone bytes, two hex digits
// each, and eight digits in a row are four of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "imagelib/pbm.h"
#include "raster/pixel_packing.h"
#include "raster/raster_format.h"

// Which of 64 characters are not hex digits, and which are repeat prefixes.
struct window_masks {
  std::uint64_t not_digits = 0;
  std::uint64_t repeats = 0;
};

// What a character means in a row: a whole code (a solid run of `value`
// bytes), the start of one (a repeat prefix for `value` copies, or a digit
// of value `value`), the row's end, or nothing (space) or a fault.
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

// The two operations of the window decoder that vectors speed up, one file a
// processor family: classify_window(chars) and decode_sixteen_lone_bytes
// (digits, to), which reads 32 digits and stores 16 bytes.
#include "raster/code_window_portable.h"
#if defined(__SSE2__) && !defined(ATKRASTER_PORTABLE)
#include "raster/code_window_sse2.h"
using namespace sse2_window;
#else
using namespace portable_window;
#endif

// How the fast path takes a character at the start of a code: a solid run
// of `count` bytes equal to `solid`, a repeat prefix (`count` copies of the
// byte in the next two digits), a digit (nothing yet: lone bytes are taken
// in pairs), or not at all.
enum class fast_kind : std::uint8_t { stop, solid, repeat, digit };
struct fast_code {
  fast_kind kind = fast_kind::stop;
  std::uint8_t count = 0;
  std::uint8_t advance = 0;
  std::uint8_t solid = 0;
};

constexpr std::array<fast_code, 256> make_fast_codes() {
  std::array<fast_code, 256> table{};
  for (unsigned c = 0; c < 256; ++c) {
    const code_meaning meaning = CODE_MEANINGS[c];
    switch (meaning.kind) {
      case code_kind::white_run:
        table[c] = {fast_kind::solid, meaning.value, 1, 0x00};
        break;
      case code_kind::black_run:
        table[c] = {fast_kind::solid, meaning.value, 1, 0xFF};
        break;
      case code_kind::repeat:
        table[c] = {fast_kind::repeat, meaning.value, 3, 0};
        break;
      case code_kind::digit:
        table[c] = {fast_kind::digit, 0, 0, 0};
        break;
      default:
        break;
    }
  }
  return table;
}
constexpr std::array<fast_code, 256> FAST_CODES = make_fast_codes();

// Plain codes, 64 characters at a time, while the row has room for the
// widest step and the input has characters past the window to read ahead:
// where the codes start is found from masks of the whole window, so each
// step waits on a bit scan rather than on the characters it decodes. A step
// takes the lone bytes before the next character that is not a digit, up to
// sixteen of them, and then that code, a solid run or a repeated byte,
// written with a store of 32 bytes. Anything else goes back to the caller.
constexpr std::size_t WIDE_RUN_STORE = 32;
constexpr std::size_t WIDEST_STEP = 16 + WIDE_RUN_STORE;

inline const unsigned char* decode_codes_by_window(const unsigned char* next,
                                                   const unsigned char* end, std::uint8_t* packed,
                                                   std::size_t& filled, std::size_t size) {
  while (end - next >= 128) {
    const window_masks masks = classify_window(next);
    unsigned at = 0;
    while (at < 64) {
      if (size - filled < WIDEST_STEP) return next + at;
      const std::uint64_t rest = masks.not_digits >> at;
      const unsigned lone = rest == 0 ? 64 - at : static_cast<unsigned>(__builtin_ctzll(rest));
      if (lone >= 32) {
        decode_sixteen_lone_bytes(next + at, packed + filled);
        filled += 16;
        at += 32;
        continue;
      }
      const unsigned code_at = at + lone;
      if (code_at + 2 >= 64) break;                           // read the code in the next window
      if (lone % 2 != 0) return next + at;                    // a byte's digits apart
      decode_sixteen_lone_bytes(next + at, packed + filled);  // all of them, with no branch
      filled += lone / 2;

      const fast_code code = FAST_CODES[next[code_at]];
      const auto repeat = static_cast<unsigned>(masks.repeats >> code_at) & 1;
      if (code.kind == fast_kind::stop || (repeat && ((masks.not_digits >> code_at) & 6) != 0))
        return next + at + lone;
      const auto repeated = static_cast<std::uint8_t>(CODE_MEANINGS[next[code_at + 1]].value << 4 |
                                                      CODE_MEANINGS[next[code_at + 2]].value);
      std::memset(packed + filled, repeat ? repeated : code.solid, WIDE_RUN_STORE);
      filled += code.count;
      at = code_at + 1 + 2 * repeat;
    }
    next += at;
  }
  return next;
}

// Decodes plain codes of a row from input.next, which is at the start of a
// code, while eight characters are ready; stops before anything else
// (whitespace, the row's end, a fault, a run the row has no room for) and
// leaves it to the careful reader. Returns the new count of bytes filled.
// It may store bytes past the new count, inside the row.
inline std::size_t decode_row_codes(pbm_input& input, std::uint8_t* packed, std::size_t filled,
                                    std::size_t size) {
  const unsigned char* next = decode_codes_by_window(input.next, input.end, packed, filled, size);
  while (input.end - next >= 8) {
    const std::uint64_t chars = load_little_endian_u64(next);
    const std::uint64_t digits = hex_digit_lanes(chars);
    const std::size_t room = size - filled;
    if (room < 4) break;
    if (digits == HIGH_BITS) {
      store_four(packed + filled, hex_pairs_to_bytes(chars));
      filled += 4;
      next += 8;
      continue;
    }
    // The lone bytes before the first character that is not a digit.
    const auto pairs = static_cast<unsigned>(__builtin_ctzll(~digits & HIGH_BITS)) / 16;
    if (pairs > 0) {
      store_four(packed + filled, hex_pairs_to_bytes(chars));
      filled += pairs;
      next += 2 * pairs;
      continue;
    }
    const code_meaning meaning = CODE_MEANINGS[next[0]];
    std::uint8_t byte;
    int length = 1;
    if (meaning.kind == code_kind::white_run) {
      byte = 0x00;
    } else if (meaning.kind == code_kind::black_run) {
      byte = 0xFF;
    } else if (meaning.kind == code_kind::repeat && (digits & 0x808000) == 0x808000) {
      byte = static_cast<std::uint8_t>(hex_pairs_to_bytes(chars >> 8));
      length = 3;
    } else {
      break;
    }
    if (meaning.value > room) break;
    std::memset(packed + filled, byte, meaning.value);
    filled += meaning.value;
    next += length;
  }
  input.next = next;
  return filled;
}
