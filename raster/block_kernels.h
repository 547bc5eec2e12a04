// The vector steps of scanning a block of BLOCK bytes of a row: packing its
// pixels and finding its repeated and lone bytes (pack_block), and writing
// hex digits (write_hex). baseline_kernels use SSE2 (or plain C++);
// avx2_kernels and avx512_kernels do the same with wider vectors, only where
// the processor has them. avx512_kernels instead find all of a block's runs
// at once and write their codes together (see run_codes_avx512.h), so their
// pack_block finds only the repeats. A row's last, shorter block is packed by
// pack_bytes or from its last whole window, and scanned by find_runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/cpu_features.h"
#include "raster/pixel_packing.h"
#include "raster/run_codes_avx512.h"

#if ATKRASTER_SSE2
#include <immintrin.h>
#endif

constexpr std::size_t BLOCK = 64;

// A block sits in bytes[1..count] of a buffer of BLOCK_BUFFER bytes, after
// the open run's byte; the kernels read a little past it.
constexpr std::size_t BLOCK_BUFFER = BLOCK + 32;

struct block_masks {
  std::uint64_t repeats;   // bit i: byte i equals the byte before it
  std::uint64_t not_lone;  // bit i: byte i is 0x00 or 0xFF or equals a neighbour
  // The block's last byte, from pack_block's registers: reading it back from
  // the wide store just made would wait for the store to finish.
  std::uint8_t last_byte;
};

// Packs 8 * count pixels into `count` mirrored bytes, first byte first.
inline void pack_bytes(const unsigned char* pixels, std::size_t count, std::uint8_t* packed) {
  for (std::size_t k = 0; k < count; ++k)
    packed[k] = mirrored_pack8(pixels + 8 * k);
}

#if ATKRASTER_SSE2
// The masks of 16 bytes, given the bytes before and after each of them.
inline block_masks compare16(__m128i current, __m128i before, __m128i after) {
  const __m128i repeats = _mm_cmpeq_epi8(current, before);
  const __m128i solid = _mm_or_si128(_mm_cmpeq_epi8(current, _mm_setzero_si128()),
                                     _mm_cmpeq_epi8(current, _mm_set1_epi8(-1)));
  const __m128i not_lone =
      _mm_or_si128(_mm_or_si128(repeats, solid), _mm_cmpeq_epi8(current, after));
  return {static_cast<std::uint64_t>(_mm_movemask_epi8(repeats)),
          static_cast<std::uint64_t>(_mm_movemask_epi8(not_lone)), 0};
}
#endif

// The masks of the block in bytes[1..BLOCK], read from memory.
inline block_masks find_runs(const std::uint8_t* bytes) {
  block_masks masks{0, 0, bytes[BLOCK]};
#if ATKRASTER_SSE2
  for (std::size_t k = 0; k < BLOCK; k += 16) {
    const auto at = [&](std::size_t offset) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + offset + k));
    };
    const block_masks part = compare16(at(1), at(0), at(2));
    masks.repeats |= part.repeats << k;
    masks.not_lone |= part.not_lone << k;
  }
#else
  for (std::size_t i = 0; i < BLOCK; ++i) {
    const std::uint8_t byte = bytes[i + 1];
    const bool repeat = byte == bytes[i];
    const bool lone = !repeat && byte != bytes[i + 2] && byte != 0x00 && byte != 0xFF;
    masks.repeats |= static_cast<std::uint64_t>(repeat) << i;
    masks.not_lone |= static_cast<std::uint64_t>(!lone) << i;
  }
#endif
  return masks;
}

struct baseline_kernels {
  static constexpr bool WRITES_RUN_CODES = false;  // see the top of this file

  // True if all 8 * BLOCK pixels are white.
  static bool all_white(const unsigned char* pixels) {
    std::uint64_t any = 0;
    for (std::size_t i = 0; i < 8 * BLOCK; i += 8)
      any |= load_little_endian_u64(pixels + i);
    return any == 0;
  }

#if ATKRASTER_SSE2
  // Shifting each 16-bit lane left by 7 puts each byte's low bit in its
  // sign bit, which movemask gathers: bit i of the mask is pixel i.
  static std::uint64_t pack64(const unsigned char* pixels) {
    std::uint64_t packed = 0;
    for (int i = 0; i < 4; ++i) {
      const __m128i lane = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16 * i));
      packed |= static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_slli_epi16(lane, 7))) << (16 * i);
    }
    return packed;
  }

  // Packs a whole block into bytes[1..BLOCK] and finds its runs, comparing in
  // registers: reading back what was just stored in pieces would stall.
  static block_masks pack_block(const unsigned char* pixels, std::uint8_t* bytes) {
    __m128i part[4];
    for (int k = 0; k < 4; ++k) {
      part[k] = _mm_set_epi64x(static_cast<long long>(pack64(pixels + 128 * k + 64)),
                               static_cast<long long>(pack64(pixels + 128 * k)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 1 + 16 * k), part[k]);
    }
    block_masks masks{0, 0, static_cast<std::uint8_t>(_mm_extract_epi16(part[3], 7) >> 8)};
    for (int k = 0; k < 4; ++k) {
      const __m128i carried_in =
          k == 0 ? _mm_cvtsi32_si128(bytes[0]) : _mm_srli_si128(part[k - 1], 15);
      const __m128i carried_back = k == 3 ? _mm_setzero_si128() : _mm_slli_si128(part[k + 1], 15);
      const block_masks quarter =
          compare16(part[k], _mm_or_si128(_mm_slli_si128(part[k], 1), carried_in),
                    _mm_or_si128(_mm_srli_si128(part[k], 1), carried_back));
      masks.repeats |= quarter.repeats << (16 * k);
      masks.not_lone |= quarter.not_lone << (16 * k);
    }
    return masks;
  }
#else
  static block_masks pack_block(const unsigned char* pixels, std::uint8_t* bytes) {
    pack_bytes(pixels, BLOCK, bytes + 1);
    return find_runs(bytes);
  }
#endif

  // The two hex digits of each of `count` mirrored bytes. With SSE2 it
  // writes whole steps of 16 bytes, 2 * count rounded up to 32 characters;
  // the plain code writes exactly 2 * count.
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
  static constexpr bool WRITES_RUN_CODES = false;

  ATKRASTER_TARGET_AVX2 static bool all_white(const unsigned char* pixels) {
    __m256i any = _mm256_setzero_si256();
    for (std::size_t i = 0; i < 8 * BLOCK; i += 32)
      any = _mm256_or_si256(any, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i)));
    return _mm256_testz_si256(any, any) != 0;
  }

  // 32 bytes packed from 256 pixels, 32 at a time.
  ATKRASTER_TARGET_AVX2 static __m256i pack256(const unsigned char* pixels) {
    int masks[8];
    for (int j = 0; j < 8; ++j) {
      const __m256i lane = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + 32 * j));
      masks[j] = _mm256_movemask_epi8(_mm256_slli_epi16(lane, 7));
    }
    return _mm256_setr_epi32(masks[0], masks[1], masks[2], masks[3], masks[4], masks[5], masks[6],
                             masks[7]);
  }

  ATKRASTER_TARGET_AVX2 static block_masks compare32(__m256i current, __m256i before,
                                                     __m256i after) {
    const __m256i repeats = _mm256_cmpeq_epi8(current, before);
    const __m256i solid = _mm256_or_si256(_mm256_cmpeq_epi8(current, _mm256_setzero_si256()),
                                          _mm256_cmpeq_epi8(current, _mm256_set1_epi8(-1)));
    const __m256i not_lone =
        _mm256_or_si256(_mm256_or_si256(repeats, solid), _mm256_cmpeq_epi8(current, after));
    return {static_cast<std::uint32_t>(_mm256_movemask_epi8(repeats)),
            static_cast<std::uint32_t>(_mm256_movemask_epi8(not_lone)), 0};
  }

  // As baseline_kernels::pack_block, in two registers. Shifting bytes across
  // 128-bit halves takes alignr with the neighbouring halves swapped in.
  ATKRASTER_TARGET_AVX2 static block_masks pack_block(const unsigned char* pixels,
                                                      std::uint8_t* bytes) {
    const __m256i low = pack256(pixels);
    const __m256i high = pack256(pixels + 256);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes + 1), low);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes + 33), high);
    const __m256i low_before =
        _mm256_or_si256(_mm256_alignr_epi8(low, _mm256_permute2x128_si256(low, low, 0x08), 15),
                        _mm256_setr_epi32(bytes[0], 0, 0, 0, 0, 0, 0, 0));
    const __m256i high_before =
        _mm256_alignr_epi8(high, _mm256_permute2x128_si256(high, low, 0x03), 15);
    const __m256i low_after =
        _mm256_alignr_epi8(_mm256_permute2x128_si256(low, high, 0x21), low, 1);
    const __m256i high_after =
        _mm256_alignr_epi8(_mm256_permute2x128_si256(high, high, 0x81), high, 1);
    const block_masks first = compare32(low, low_before, low_after);
    const block_masks second = compare32(high, high_before, high_after);
    return {first.repeats | second.repeats << 32, first.not_lone | second.not_lone << 32,
            static_cast<std::uint8_t>(_mm256_extract_epi8(high, 31))};
  }

  // The digits come from MIRRORED_NIBBLE_DIGITS by byte shuffles.
  ATKRASTER_TARGET_AVX2 static void write_hex(const std::uint8_t* mirrored, std::size_t,
                                              char* digits) {
    const __m256i table = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(MIRRORED_NIBBLE_DIGITS)));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    for (std::size_t k = 0; k < BLOCK; k += 32) {
      const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mirrored + k));
      const __m256i first = _mm256_shuffle_epi8(table, _mm256_and_si256(bytes, nibble));
      const __m256i second =
          _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble));
      // Unpacking works within 128-bit halves: bytes 0-7 and 16-23, then 8-15 and 24-31.
      const __m256i low = _mm256_unpacklo_epi8(first, second);
      const __m256i high = _mm256_unpackhi_epi8(first, second);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(digits + 2 * k),
                          _mm256_permute2x128_si256(low, high, 0x20));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(digits + 2 * k + 32),
                          _mm256_permute2x128_si256(low, high, 0x31));
    }
  }
};

// GCC 12 warns of the undefined vectors inside its own AVX-512 intrinsics.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
struct avx512_kernels {
  static constexpr bool WRITES_RUN_CODES = true;
  using block_runs = run_codes_avx512::block_runs;
  ATKRASTER_TARGET_AVX512 static block_runs find_block_runs(const std::uint8_t* block,
                                                            std::uint64_t starts) {
    return run_codes_avx512::find_block_runs(block, starts);
  }
  ATKRASTER_TARGET_AVX512 static bool runs_short(const block_runs& runs, std::uint64_t written) {
    return run_codes_avx512::runs_short(runs, written);
  }
  ATKRASTER_TARGET_AVX512 static unsigned char* write_run_codes(unsigned char* cursor,
                                                                const block_runs& runs,
                                                                std::uint64_t written,
                                                                std::uint64_t starts) {
    return run_codes_avx512::write_run_codes(cursor, runs, written, starts);
  }

  ATKRASTER_TARGET_AVX512 static bool all_white(const unsigned char* pixels) {
    __m512i any = _mm512_setzero_si512();
    for (std::size_t i = 0; i < 8 * BLOCK; i += 64)
      any = _mm512_or_si512(any, _mm512_loadu_si512(pixels + i));
    return _mm512_test_epi8_mask(any, any) == 0;
  }

  // A bit-matrix product (GFNI) with a qword of eight pixels as the matrix
  // gathers their low bits into one byte, leftmost pixel in the high bit.
  // Vector j puts its packed bytes at byte j of each qword, a byte permute
  // puts all 64 in order, and a second product mirrors them. A byte permute
  // then lines up each byte with the byte before it. Lone bytes are not
  // looked for (not_lone is 0).
  ATKRASTER_TARGET_AVX512 static block_masks pack_block(const unsigned char* pixels,
                                                        std::uint8_t* bytes) {
    __m512i gathered[8];
    for (int j = 0; j < 8; ++j) {
      gathered[j] = _mm512_gf2p8affine_epi64_epi8(_mm512_set1_epi64(1LL << (8 * j)),
                                                  _mm512_loadu_si512(pixels + 64 * j), 0);
    }
    constexpr int ANY_OF_THREE = 0xFE;
    const __m512i interleaved = _mm512_ternarylogic_epi64(
        _mm512_ternarylogic_epi64(gathered[0], gathered[1], gathered[2], ANY_OF_THREE),
        _mm512_ternarylogic_epi64(gathered[3], gathered[4], gathered[5], ANY_OF_THREE),
        _mm512_or_si512(gathered[6], gathered[7]), ANY_OF_THREE);
    alignas(64) static constexpr std::uint8_t IN_ORDER[64] = {
        0,  8,  16, 24, 32, 40, 48, 56, 1,  9,  17, 25, 33, 41, 49, 57, 2,  10, 18, 26, 34, 42,
        50, 58, 3,  11, 19, 27, 35, 43, 51, 59, 4,  12, 20, 28, 36, 44, 52, 60, 5,  13, 21, 29,
        37, 45, 53, 61, 6,  14, 22, 30, 38, 46, 54, 62, 7,  15, 23, 31, 39, 47, 55, 63};
    constexpr long long MIRROR_MATRIX = static_cast<long long>(0x8040201008040201ULL);
    const __m512i current = _mm512_gf2p8affine_epi64_epi8(
        _mm512_permutexvar_epi8(_mm512_load_si512(IN_ORDER), interleaved),
        _mm512_set1_epi64(MIRROR_MATRIX), 0);
    _mm512_storeu_si512(bytes + 1, current);
    alignas(64) static constexpr std::uint8_t ONE_BACK[64] = {
        0,  0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
        21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42,
        43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62};
    const __m512i before =
        _mm512_mask_set1_epi8(_mm512_permutexvar_epi8(_mm512_load_si512(ONE_BACK), current), 1,
                              static_cast<char>(bytes[0]));
    const __mmask64 repeats = _mm512_cmpeq_epi8_mask(current, before);
    return {_cvtmask64_u64(repeats), 0,
            static_cast<std::uint8_t>(_mm_extract_epi8(_mm512_extracti32x4_epi32(current, 3), 15))};
  }

  // As avx2_kernels::write_hex; a two-source byte permute interleaves the
  // digits straight into their order.
  ATKRASTER_TARGET_AVX512 static void write_hex(const std::uint8_t* mirrored, std::size_t,
                                                char* digits) {
    const __m512i table = _mm512_broadcast_i32x4(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(MIRRORED_NIBBLE_DIGITS)));
    const __m512i nibble = _mm512_set1_epi8(0x0F);
    const __m512i bytes = _mm512_loadu_si512(mirrored);
    const __m512i first = _mm512_shuffle_epi8(table, _mm512_and_si512(bytes, nibble));
    const __m512i second =
        _mm512_shuffle_epi8(table, _mm512_and_si512(_mm512_srli_epi16(bytes, 4), nibble));
    for (int half = 0; half < 2; ++half) {
      _mm512_storeu_si512(
          digits + 64 * half,
          _mm512_permutex2var_epi8(
              first, run_codes_avx512::load(run_codes_avx512::INTERLEAVE[half]), second));
    }
  }
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif
