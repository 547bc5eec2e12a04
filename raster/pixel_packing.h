// Packing pixel bytes (each 0 or 1) eight to a byte.
//
// For speed the bytes are packed *mirrored*: the leftmost pixel in the low
// bit, which is the order that movemask gathers bits in. Equal bytes stay
// equal and 0x00 and 0xFF stay themselves, so runs can be found on mirrored
// bytes; MIRRORED_TO_BYTE and MIRRORED_HEX give back the packed byte (the
// leftmost pixel in the high bit) and its two hex digits.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "raster/raster_format.h"

constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101ULL;

inline std::uint64_t load_little_endian_u64(const unsigned char* bytes) {
  std::uint64_t value;
  std::memcpy(&value, bytes, sizeof value);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  value = __builtin_bswap64(value);
#endif
  return value;
}

// Eight pixels into one mirrored byte: the multiplier moves the low bit of
// byte i to bit 56 + i, and no two products meet, so nothing carries.
inline std::uint8_t mirrored_pack8(const unsigned char* pixels) {
  const std::uint64_t bits = load_little_endian_u64(pixels) & EVERY_BYTE;
  return static_cast<std::uint8_t>((bits * 0x0102040810204080ULL) >> 56);
}

constexpr std::uint8_t mirror_bits(unsigned byte) {
  unsigned mirrored = 0;
  for (int bit = 0; bit < 8; ++bit)
    mirrored |= ((byte >> bit) & 1) << (7 - bit);
  return static_cast<std::uint8_t>(mirrored);
}

constexpr std::array<std::uint8_t, 256> make_mirrored_to_byte() {
  std::array<std::uint8_t, 256> table{};
  for (unsigned m = 0; m < 256; ++m)
    table[m] = mirror_bits(m);
  return table;
}

// The two hex digits of each byte, or of each mirrored byte.
constexpr std::array<char, 512> make_hex_pairs(bool mirrored) {
  std::array<char, 512> table{};
  for (unsigned m = 0; m < 256; ++m) {
    const unsigned byte = mirrored ? mirror_bits(m) : m;
    table[2 * m] = hex_digits[byte >> 4];
    table[2 * m + 1] = hex_digits[byte & 15];
  }
  return table;
}

constexpr std::array<std::uint8_t, 256> MIRRORED_TO_BYTE = make_mirrored_to_byte();

// The packed byte's high nibble is the mirrored byte's low nibble mirrored,
// and the other way round, so one 16-entry table, looked up by a nibble of
// the mirrored byte, gives both digits.
constexpr char MIRRORED_NIBBLE_DIGITS[17] = "084c2a6e195d3b7f";
constexpr std::array<char, 512> MIRRORED_HEX = make_hex_pairs(true);
constexpr std::array<char, 512> BYTE_HEX = make_hex_pairs(false);
