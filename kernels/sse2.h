// The SSE2 family's vector layer, sixteen bytes a vector. SSE2 is part of
// every x86-64, so these need no target of their own; the AVX2 and AVX-512
// families borrow some of them.
#pragma once

#include "kernels/target.h"

#if ATKRASTER_WITH_SSE2
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "kernels/block.h"
#include "raster/pixel_packing.h"

struct sse2_family {
  using vec = __m128i;
  static constexpr std::size_t WIDTH = 16;
  static constexpr std::size_t UNPACK_BYTES = 16;
  static constexpr bool WRITES_RUN_CODES = false;
  static constexpr bool OWN_DECODER = false;

  static vec load(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  static void store(unsigned char* p, vec v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static vec splat(std::uint8_t byte) { return _mm_set1_epi8(static_cast<char>(byte)); }
  static vec or_(vec a, vec b) { return _mm_or_si128(a, b); }
  static vec and_(vec a, vec b) { return _mm_and_si128(a, b); }
  static vec eq(vec a, vec b) { return _mm_cmpeq_epi8(a, b); }
  static vec sub(vec a, vec b) { return _mm_sub_epi8(a, b); }
  // Below `low` wraps round to large values, which the minimum catches.
  static vec in_range(vec v, unsigned low, unsigned high) {
    const vec from_low = _mm_sub_epi8(v, splat(static_cast<std::uint8_t>(low)));
    return _mm_cmpeq_epi8(_mm_min_epu8(from_low, splat(static_cast<std::uint8_t>(high - low))),
                          from_low);
  }
  static std::uint64_t lanes(vec v) { return static_cast<std::uint32_t>(_mm_movemask_epi8(v)); }
  static vec before(vec v, vec previous) {
    return _mm_or_si128(_mm_slli_si128(v, 1), _mm_srli_si128(previous, 15));
  }
  static vec after(vec v, vec next) {
    return _mm_or_si128(_mm_srli_si128(v, 1), _mm_slli_si128(next, 15));
  }

  // Shifting each 16-bit lane left by 7 puts each byte's low bit in its
  // sign bit, which movemask gathers: bit i of the mask is pixel i.
  static std::uint64_t pack64(const unsigned char* pixels) {
    std::uint64_t packed = 0;
    for (int i = 0; i < 4; ++i) {
      const __m128i lane = load(pixels + 16 * i);
      packed |= static_cast<std::uint64_t>(
                    static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_slli_epi16(lane, 7))))
                << (16 * i);
    }
    return packed;
  }
  static vec pack(const unsigned char* pixels) {
    return _mm_set_epi64x(static_cast<long long>(pack64(pixels + 64)),
                          static_cast<long long>(pack64(pixels)));
  }
  static std::uint8_t last_lane(vec v) {
    return static_cast<std::uint8_t>(_mm_extract_epi16(v, 7) >> 8);
  }

  // Swapping bit 0 with 1, 2 with 3 and so on, then pairs, then nibbles,
  // mirrors each byte.
  static vec swap_bits(vec v, int shift, std::uint8_t low_mask) {
    const vec mask = splat(low_mask);
    return _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, shift), mask),
                        _mm_slli_epi16(_mm_and_si128(v, mask), shift));
  }
  static vec mirror(vec v) { return swap_bits(swap_bits(swap_bits(v, 1, 0x55), 2, 0x33), 4, 0x0F); }
  static vec to_text(vec nibbles) {
    const vec letters = _mm_and_si128(_mm_cmpgt_epi8(nibbles, splat(9)), splat('a' - '0' - 10));
    return _mm_add_epi8(_mm_add_epi8(nibbles, splat('0')), letters);
  }
  static void hex(vec mirrored, char* digits) { hex_packed(mirror(mirrored), digits); }
  static void hex_packed(vec v, char* digits) {
    const vec high = _mm_and_si128(_mm_srli_epi16(v, 4), splat(0x0F));
    const vec low = _mm_and_si128(v, splat(0x0F));
    auto* out = reinterpret_cast<unsigned char*>(digits);
    store(out, to_text(_mm_unpacklo_epi8(high, low)));
    store(out + 16, to_text(_mm_unpackhi_epi8(high, low)));
  }
  static bool all_white(const unsigned char* pixels) {
    vec any = _mm_setzero_si128();
    for (std::size_t i = 0; i < 8 * BLOCK; i += 16)
      any = _mm_or_si128(any, load(pixels + i));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
  }

  // Spreads each byte over eight lanes, keeps one bit per lane, and turns
  // any set bit into 1.
  static void unpack(const unsigned char* packed_bytes, unsigned char* pixels) {
    const vec packed = load(packed_bytes);
    const vec bit_of_lane =
        _mm_setr_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
    const vec pairs[2] = {_mm_unpacklo_epi8(packed, packed), _mm_unpackhi_epi8(packed, packed)};
    for (int half = 0; half < 2; ++half) {
      const vec quads[2] = {_mm_unpacklo_epi16(pairs[half], pairs[half]),
                            _mm_unpackhi_epi16(pairs[half], pairs[half])};
      for (int q = 0; q < 2; ++q) {
        const vec spread[2] = {_mm_unpacklo_epi32(quads[q], quads[q]),
                               _mm_unpackhi_epi32(quads[q], quads[q])};
        for (int s = 0; s < 2; ++s) {
          store(pixels + 64 * half + 32 * q + 16 * s,
                _mm_min_epu8(_mm_and_si128(spread[s], bit_of_lane), splat(1)));
        }
      }
    }
  }

  // A digit's value is its low four bits, plus 9 for 'a'..'f'; each 16-bit
  // lane holds a byte's two digits, the high one in its low half.
  static vec decode_eight_lone_bytes(const unsigned char* digits) {
    const vec chars = load(digits);
    const vec letter_extra = _mm_and_si128(_mm_cmpgt_epi8(chars, splat('9')), splat(9));
    const vec values = _mm_add_epi8(_mm_and_si128(chars, splat(0x0F)), letter_extra);
    return _mm_or_si128(_mm_slli_epi16(_mm_and_si128(values, _mm_set1_epi16(0x00FF)), 4),
                        _mm_srli_epi16(values, 8));
  }
  static void decode_lone_bytes(const unsigned char* digits, std::uint8_t* to) {
    for (int half = 0; half < 2; ++half) {
      store(to + 16 * half, _mm_packus_epi16(decode_eight_lone_bytes(digits + 32 * half),
                                             decode_eight_lone_bytes(digits + 32 * half + 16)));
    }
  }
};

#endif
