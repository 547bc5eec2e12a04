// The vector steps of scanning a block of BLOCK bytes of a row: packing its
// pixels and finding its repeated and lone bytes (pack_block), and writing
// hex digits (write_hex). baseline_kernels use SSE2 (or plain C++);
// avx2_kernels do the same with AVX2, only where the processor has it. A
// row's last, shorter block is packed by pack_bytes and scanned by
// baseline_kernels::find_runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/cpu_features.h"
#include "raster/pixel_packing.h"

#if ATKRASTER_SSE2
#include <immintrin.h>
#endif

constexpr std::size_t BLOCK = 32;

// A block sits in bytes[1..count] of a buffer of BLOCK_BUFFER bytes, after
// the open run's byte; the kernels read a little past it.
constexpr std::size_t BLOCK_BUFFER = BLOCK + 16;

struct block_masks {
  std::uint32_t repeats;   // bit i: byte i equals the byte before it
  std::uint32_t not_lone;  // bit i: byte i is 0x00 or 0xFF or equals a neighbour
};

// Packs 8 * count pixels into `count` mirrored bytes, first byte first.
inline void pack_bytes(const unsigned char* pixels, std::size_t count, std::uint8_t* packed) {
  for (std::size_t k = 0; k < count; ++k)
    packed[k] = mirrored_pack8(pixels + 8 * k);
}

struct baseline_kernels {
#if ATKRASTER_SSE2
  // Shifting each 16-bit lane left by 7 puts each byte's low bit in its sign
  // bit, which movemask gathers: bit i of the mask is pixel i.
  static std::uint64_t pack64(const unsigned char* pixels) {
    std::uint64_t packed = 0;
    for (int i = 0; i < 4; ++i) {
      const __m128i lane = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16 * i));
      packed |= static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_slli_epi16(lane, 7))) << (16 * i);
    }
    return packed;
  }

  static block_masks compare(__m128i current, __m128i previous, __m128i next) {
    const __m128i repeats = _mm_cmpeq_epi8(current, previous);
    const __m128i solid = _mm_or_si128(_mm_cmpeq_epi8(current, _mm_setzero_si128()),
                                       _mm_cmpeq_epi8(current, _mm_set1_epi8(-1)));
    const __m128i not_lone =
        _mm_or_si128(_mm_or_si128(repeats, solid), _mm_cmpeq_epi8(current, next));
    return {static_cast<std::uint32_t>(_mm_movemask_epi8(repeats)),
            static_cast<std::uint32_t>(_mm_movemask_epi8(not_lone))};
  }

  // True if all 8 * BLOCK pixels are white.
  static bool all_white(const unsigned char* pixels) {
    __m128i any = _mm_setzero_si128();
    for (std::size_t i = 0; i < 8 * BLOCK; i += 16)
      any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
  }

  // Packs a whole block into bytes[1..BLOCK] and finds its runs, comparing in
  // registers: reading back what was just stored in pieces would stall.
  static block_masks pack_block(const unsigned char* pixels, std::uint8_t* bytes) {
    const __m128i low = _mm_set_epi64x(static_cast<long long>(pack64(pixels + 64)),
                                       static_cast<long long>(pack64(pixels)));
    const __m128i high = _mm_set_epi64x(static_cast<long long>(pack64(pixels + 192)),
                                        static_cast<long long>(pack64(pixels + 128)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 1), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 17), high);
    const __m128i before_low = _mm_or_si128(_mm_slli_si128(low, 1), _mm_cvtsi32_si128(bytes[0]));
    const __m128i before_high = _mm_or_si128(_mm_slli_si128(high, 1), _mm_srli_si128(low, 15));
    const __m128i after_low = _mm_or_si128(_mm_srli_si128(low, 1), _mm_slli_si128(high, 15));
    const block_masks first = compare(low, before_low, after_low);
    const block_masks second = compare(high, before_high, _mm_srli_si128(high, 1));
    return {first.repeats | second.repeats << 16, first.not_lone | second.not_lone << 16};
  }
#else
  static bool all_white(const unsigned char* pixels) {
    std::uint64_t any = 0;
    for (std::size_t i = 0; i < 8 * BLOCK; i += 8) any |= load_little_endian_u64(pixels + i);
    return any == 0;
  }

  static block_masks pack_block(const unsigned char* pixels, std::uint8_t* bytes) {
    pack_bytes(pixels, BLOCK, bytes + 1);
    return find_runs(bytes);
  }
#endif

  static block_masks find_runs(const std::uint8_t* bytes) {
    block_masks masks{0, 0};
#if ATKRASTER_SSE2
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
    for (std::size_t i = 0; i < BLOCK; ++i) {
      const std::uint8_t byte = bytes[i + 1];
      const bool repeat = byte == bytes[i];
      const bool lone = !repeat && byte != bytes[i + 2] && byte != 0x00 && byte != 0xFF;
      masks.repeats |= static_cast<std::uint32_t>(repeat) << i;
      masks.not_lone |= static_cast<std::uint32_t>(!lone) << i;
    }
#endif
    return masks;
  }

  // The two hex digits of each of `count` mirrored bytes; writes 2 * BLOCK.
  static void write_hex(const std::uint8_t* mirrored, std::size_t count, char* digits) {
#if ATKRASTER_SSE2
    const auto bytes_of = [](int value) { return _mm_set1_epi8(static_cast<char>(value)); };
    // Swapping bit 0 with 1, 2 with 3 and so on, then pairs, then nibbles,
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
      char* out = digits + 2 * k;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), to_text(_mm_unpacklo_epi8(high, low)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), to_text(_mm_unpackhi_epi8(high, low)));
    }
#else
    for (std::size_t k = 0; k < count; ++k)
      std::memcpy(digits + 2 * k, &MIRRORED_HEX[2 * mirrored[k]], 2);
#endif
  }
};

#if ATKRASTER_AVX2
struct avx2_kernels {
  ATKRASTER_TARGET_AVX2 static bool all_white(const unsigned char* pixels) {
    __m256i any = _mm256_setzero_si256();
    for (std::size_t i = 0; i < 8 * BLOCK; i += 32)
      any = _mm256_or_si256(any, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i)));
    return _mm256_testz_si256(any, any) != 0;
  }

  // As baseline_kernels::pack_block, 32 pixels at a time.
  ATKRASTER_TARGET_AVX2 static block_masks pack_block(const unsigned char* pixels,
                                                      std::uint8_t* bytes) {
    std::uint32_t masks[8];
    for (int j = 0; j < 8; ++j) {
      const __m256i lane = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + 32 * j));
      masks[j] = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_slli_epi16(lane, 7)));
    }
    const __m256i current = _mm256_setr_epi32(
        static_cast<int>(masks[0]), static_cast<int>(masks[1]), static_cast<int>(masks[2]),
        static_cast<int>(masks[3]), static_cast<int>(masks[4]), static_cast<int>(masks[5]),
        static_cast<int>(masks[6]), static_cast<int>(masks[7]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes + 1), current);
    // Byte shifts across the two 128-bit halves: alignr with the halves swapped in.
    const __m256i low_up = _mm256_permute2x128_si256(current, current, 0x08);     // 0, low half
    const __m256i high_down = _mm256_permute2x128_si256(current, current, 0x81);  // high half, 0
    const __m256i before = _mm256_or_si256(_mm256_alignr_epi8(current, low_up, 15),
                                           _mm256_setr_epi32(bytes[0], 0, 0, 0, 0, 0, 0, 0));
    const __m256i after = _mm256_alignr_epi8(high_down, current, 1);
    const __m256i repeats = _mm256_cmpeq_epi8(current, before);
    const __m256i solid = _mm256_or_si256(_mm256_cmpeq_epi8(current, _mm256_setzero_si256()),
                                          _mm256_cmpeq_epi8(current, _mm256_set1_epi8(-1)));
    const __m256i not_lone =
        _mm256_or_si256(_mm256_or_si256(repeats, solid), _mm256_cmpeq_epi8(current, after));
    return {static_cast<std::uint32_t>(_mm256_movemask_epi8(repeats)),
            static_cast<std::uint32_t>(_mm256_movemask_epi8(not_lone))};
  }

  // The packed byte's high nibble is the mirrored byte's low nibble mirrored,
  // and the other way round, so one 16-entry table gives both digits.
  ATKRASTER_TARGET_AVX2 static void write_hex(const std::uint8_t* mirrored, std::size_t,
                                              char* digits) {
    static constexpr char MIRRORED_NIBBLE_DIGITS[17] = "084c2a6e195d3b7f";
    const __m256i table = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(MIRRORED_NIBBLE_DIGITS)));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mirrored));
    const __m256i first = _mm256_shuffle_epi8(table, _mm256_and_si256(bytes, nibble));
    const __m256i second =
        _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble));
    // Unpacking works within 128-bit halves: bytes 0-7 and 16-23, then 8-15 and 24-31.
    const __m256i low = _mm256_unpacklo_epi8(first, second);
    const __m256i high = _mm256_unpackhi_epi8(first, second);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(digits),
                        _mm256_permute2x128_si256(low, high, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(digits + 32),
                        _mm256_permute2x128_si256(low, high, 0x31));
  }
};
#endif
