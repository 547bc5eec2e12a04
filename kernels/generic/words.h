// Eight bytes to a 64-bit word: loads and stores in one byte order on every
// processor, and the word-at-a-time steps of the plain C++ kernels.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101ULL;
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ULL;
constexpr std::uint64_t LOW_SEVEN_BITS = 0x7F7F7F7F7F7F7F7FULL;

template <class T>
constexpr T byte_swap(T value) {
  T swapped = 0;
  for (unsigned i = 0; i < sizeof(T); ++i) {
    swapped = static_cast<T>(swapped << 8 | (value & 0xFF));
    value = static_cast<T>(value >> 8);
  }
  return swapped;
}

// The byte at address i is byte i of the value, counting from the low end,
// on any byte order.
template <class T>
inline T load_little_endian(const unsigned char* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  if constexpr (std::endian::native == std::endian::big) value = byte_swap(value);
  return value;
}

template <class T>
inline void store_little_endian(unsigned char* bytes, T value) {
  if constexpr (std::endian::native == std::endian::big) value = byte_swap(value);
  std::memcpy(bytes, &value, sizeof value);
}

// Eight pixels (bytes of 0 or 1) into one packed byte, the first pixel in the
// high bit: the multiplier moves bit 8i to bit 63 - i, and no two products
// meet, so nothing carries.
inline std::uint8_t pack_eight(const unsigned char* pixels) {
  const std::uint64_t bits = load_little_endian<std::uint64_t>(pixels) & EVERY_BYTE;
  return static_cast<std::uint8_t>((bits * 0x8040201008040201ULL) >> 56);
}

// One bit a lane, lane i to bit i, from lanes that are 0x80 or 0: the
// multiplier moves bit 8i + 7 to bit 56 + i, and no two products meet.
inline unsigned gather_lane_bits(std::uint64_t lanes) {
  return static_cast<unsigned>(((lanes >> 7) * 0x0102040810204080ULL) >> 56);
}

// Each byte of the result has its high bit set where that byte of `chars`
// lies in [low, high], both below 0x80. Each test is an add: with the high
// bits cleared first, a byte plus an addend below 0x80 cannot carry into the
// next byte.
inline std::uint64_t lanes_between(std::uint64_t chars, unsigned low, unsigned high) {
  const std::uint64_t low_bits = chars & ~HIGH_BITS;
  const std::uint64_t at_least = low_bits + EVERY_BYTE * (0x80 - low);
  const std::uint64_t above = low_bits + EVERY_BYTE * (0x7F - high);
  return at_least & ~above & ~chars & HIGH_BITS;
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

// The two hex digits of each of four bytes, the byte at address i in bits
// 8i, as eight characters, the high digit first: each byte is spread to 16
// bits and its nibbles set apart, and a nibble of 10 or more, whose bit 4 is
// set once 6 is added, takes the 39 from '9' + 1 to 'a'.
inline std::uint64_t hex_of_four(std::uint32_t bytes) {
  std::uint64_t spread = (bytes | std::uint64_t{bytes} << 16) & 0x0000FFFF0000FFFFULL;
  spread = (spread | spread << 8) & 0x00FF00FF00FF00FFULL;
  const std::uint64_t low_nibbles = EVERY_BYTE * 0x0F & 0x00FF00FF00FF00FFULL;
  const std::uint64_t nibbles = (spread >> 4 & low_nibbles) | (spread & low_nibbles) << 8;
  const std::uint64_t letters = ((nibbles + EVERY_BYTE * 6) >> 4) & EVERY_BYTE;
  return nibbles + EVERY_BYTE * '0' + letters * ('a' - '9' - 1);
}
