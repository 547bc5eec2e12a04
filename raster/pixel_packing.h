// Packs pixel bytes (each 0 or 1) eight to a byte, several bytes at a time.
//
// For speed the bytes come out *mirrored*: the leftmost pixel in the low bit.
// Equal bytes stay equal and 0x00 and 0xFF stay themselves, so runs can be
// found on mirrored bytes; MIRRORED_TO_BYTE and MIRRORED_HEX give back the
// packed byte (leftmost pixel in the high bit) and its two hex digits.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// 8 * count pixels into `count` mirrored bytes, first byte first.
inline void mirrored_pack(const unsigned char* pixels, std::size_t count, std::uint8_t* packed) {
  std::size_t k = 0;
#ifdef __SSE2__
  // Shifting each 16-bit lane left by 7 puts each byte's low bit in its sign
  // bit, which movemask gathers: bit i of the mask is pixel i.
  const auto pack16 = [](const unsigned char* sixteen) {
    const __m128i lane = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sixteen));
    return static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_slli_epi16(lane, 7)));
  };
  for (; k + 8 <= count; k += 8) {
    const unsigned char* p = pixels + 8 * k;
    const std::uint64_t eight =
        pack16(p) | pack16(p + 16) << 16 | pack16(p + 32) << 32 | pack16(p + 48) << 48;
    std::memcpy(packed + k, &eight, 8);  // x86 is little-endian: first byte lowest
  }
#endif
  for (; k < count; ++k)
    packed[k] = mirrored_pack8(pixels + 8 * k);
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

constexpr std::array<char, 512> make_mirrored_hex() {
  std::array<char, 512> table{};
  for (unsigned m = 0; m < 256; ++m) {
    table[2 * m] = hex_digits[mirror_bits(m) >> 4];
    table[2 * m + 1] = hex_digits[mirror_bits(m) & 15];
  }
  return table;
}

constexpr std::array<std::uint8_t, 256> MIRRORED_TO_BYTE = make_mirrored_to_byte();
constexpr std::array<char, 512> MIRRORED_HEX = make_mirrored_hex();

// Writes the two hex digits of each of `count` mirrored bytes, 2 * count
// characters in all, rounded up to a multiple of 32.
inline void write_mirrored_hex(const std::uint8_t* mirrored, std::size_t count, char* digits) {
#ifdef __SSE2__
  const auto bytes_of = [](int value) { return _mm_set1_epi8(static_cast<char>(value)); };
  // Swapping bit 0 with 1, 2 with 3, and so on, then pairs, then nibbles
  // turns each mirrored byte back into the packed one.
  const auto swap_bits = [&](__m128i v, int shift, int low_mask) {
    const __m128i mask = bytes_of(low_mask);
    return _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, shift), mask),
                        _mm_slli_epi16(_mm_and_si128(v, mask), shift));
  };
  const auto to_text = [&](__m128i nibbles) {
    const __m128i letters =
        _mm_and_si128(_mm_cmpgt_epi8(nibbles, bytes_of(9)), bytes_of('a' - '0' - 10));
    return _mm_add_epi8(_mm_add_epi8(nibbles, bytes_of('0')), letters);
  };
  for (std::size_t k = 0; k < count; k += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mirrored + k));
    v = swap_bits(swap_bits(swap_bits(v, 1, 0x55), 2, 0x33), 4, 0x0F);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(v, 4), bytes_of(0x0F));
    const __m128i low = _mm_and_si128(v, bytes_of(0x0F));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(digits + 2 * k),
                     to_text(_mm_unpacklo_epi8(high, low)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(digits + 2 * k + 16),
                     to_text(_mm_unpackhi_epi8(high, low)));
  }
#else
  for (std::size_t k = 0; k < count; ++k)
    std::memcpy(digits + 2 * k, &MIRRORED_HEX[2 * mirrored[k]], 2);
#endif
}

// True if any of the eight bytes of `word` is zero.
constexpr bool has_zero_byte(std::uint64_t word) {
  return ((word - EVERY_BYTE) & ~word & (EVERY_BYTE << 7)) != 0;
}

// The high bit set in exactly those bytes of `word` that are not zero.
constexpr std::uint64_t nonzero_bytes(std::uint64_t word) {
  const std::uint64_t low_bits = 0x7F * EVERY_BYTE;
  return (((word & low_bits) + low_bits) | word) & (EVERY_BYTE << 7);
}
