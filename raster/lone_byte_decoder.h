// The row reader's fast path: most of the codes of noise and dithering are
// lone bytes, two hex digits each, so the reader takes eight characters at a
// time while they are all digits, as four bytes, with word arithmetic only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imagelib/pbm.h"
#include "raster/pixel_packing.h"

// Each byte of the result has its high bit set where that character of
// `chars` is one of "0123456789abcdef". A byte below 0x80 plus an addend
// below 0x80 cannot carry into the next byte, so each range test is an add.
inline std::uint64_t hex_digit_lanes(std::uint64_t chars) {
  constexpr std::uint64_t HIGH = 0x8080808080808080ULL;
  const auto at_least = [chars](unsigned low) { return chars + EVERY_BYTE * (0x80 - low); };
  const auto above = [chars](unsigned high) { return chars + EVERY_BYTE * (0x7F - high); };
  const std::uint64_t digit = at_least('0') & ~above('9');
  const std::uint64_t letter = at_least('a') & ~above('f');
  return (digit | letter) & ~chars & HIGH;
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

// Decodes lone bytes from input.next while eight characters in a row are
// hex digits and the row has room for four more bytes; returns the new fill.
// Starts at a code's first character, so the digits pair up from there.
inline std::size_t decode_lone_bytes(pbm_input& input, std::uint8_t* packed, std::size_t filled,
                                     std::size_t size) {
  constexpr std::uint64_t ALL_DIGITS = 0x8080808080808080ULL;
  const unsigned char* next = input.next;
  while (input.end - next >= 8 && size - filled >= 4) {
    const std::uint64_t chars = load_little_endian_u64(next);
    if (hex_digit_lanes(chars) != ALL_DIGITS) break;
    const std::uint32_t bytes = hex_pairs_to_bytes(chars);
    for (int i = 0; i < 4; ++i)
      packed[filled + i] = static_cast<std::uint8_t>(bytes >> (8 * i));
    filled += 4;
    next += 8;
  }
  input.next = next;
  return filled;
}
