#include "imagelib/row_kernels.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "common/cpu_features.h"

#if ATKRASTER_SSE2
#include <immintrin.h>
#endif

// Every unpacker works from the last byte backward: byte k lands on pixels
// 8k..8k+7, at or after k, so in place each byte is read before pixels
// overwrite it.
//
// Plain rows are converted a vector at a time: the whole vector is stored as
// pixels, and counted up to its first character other than a digit; if that
// character is whitespace, the next vector starts after it.

namespace {

// The eight pixels of a packed byte, leftmost first.
constexpr std::array<std::array<unsigned char, 8>, 256> make_unpacked() {
  std::array<std::array<unsigned char, 8>, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (unsigned bit = 0; bit < 8; ++bit)
      table[byte][bit] = (byte >> (7 - bit)) & 1;
  }
  return table;
}
constexpr auto UNPACKED = make_unpacked();

// Unpacks bytes [done, count) one at a time, last first; returns done.
std::size_t unpack_one_by_one(const unsigned char* packed, unsigned char* pixels, std::size_t count,
                              std::size_t done) {
  for (std::size_t k = count; k > done; --k)
    std::memcpy(pixels + 8 * (k - 1), UNPACKED[packed[k - 1]].data(), 8);
  return done;
}

void unpack_baseline(const unsigned char* packed_row, unsigned char* pixels, std::size_t count) {
  std::size_t k = count;
#if ATKRASTER_SSE2
  // Sixteen bytes at a time: spread each byte over eight lanes, keep one bit
  // per lane, and turn any set bit into 1.
  k = unpack_one_by_one(packed_row, pixels, k, k - k % 16);
  const __m128i bit_of_lane =
      _mm_setr_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
  const __m128i one = _mm_set1_epi8(1);
  for (; k >= 16; k -= 16) {
    const __m128i packed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(packed_row + k - 16));
    const __m128i pairs[2] = {_mm_unpacklo_epi8(packed, packed), _mm_unpackhi_epi8(packed, packed)};
    unsigned char* out = pixels + 8 * (k - 16);
    for (int half = 0; half < 2; ++half) {
      const __m128i quads[2] = {_mm_unpacklo_epi16(pairs[half], pairs[half]),
                                _mm_unpackhi_epi16(pairs[half], pairs[half])};
      for (int q = 0; q < 2; ++q) {
        const __m128i spread[2] = {_mm_unpacklo_epi32(quads[q], quads[q]),
                                   _mm_unpackhi_epi32(quads[q], quads[q])};
        for (int s = 0; s < 2; ++s) {
          const __m128i pixels = _mm_min_epu8(_mm_and_si128(spread[s], bit_of_lane), one);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 64 * half + 32 * q + 16 * s), pixels);
        }
      }
    }
  }
#endif
  unpack_one_by_one(packed_row, pixels, k, 0);
}

#if ATKRASTER_AVX2
// Sixteen bytes at a time, in both halves of a register; each shuffle spreads
// four of them over 32 lanes (two per half), one byte to eight lanes.
ATKRASTER_TARGET_AVX2 void unpack_avx2(const unsigned char* packed_row, unsigned char* pixels,
                                       std::size_t count) {
  std::size_t k = unpack_one_by_one(packed_row, pixels, count, count - count % 16);
  const __m256i bit_of_lane =
      _mm256_setr_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16,
                       8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
  const __m256i one = _mm256_set1_epi8(1);
  __m256i spread_four[4];
  for (int j = 0; j < 4; ++j) {
    alignas(32) char index[32];
    for (int lane = 0; lane < 32; ++lane)
      index[lane] = static_cast<char>(4 * j + lane / 8);
    spread_four[j] = _mm256_load_si256(reinterpret_cast<const __m256i*>(index));
  }
  for (; k >= 16; k -= 16) {
    const __m256i packed = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(packed_row + k - 16)));
    unsigned char* out = pixels + 8 * (k - 16);
    for (int j = 0; j < 4; ++j) {
      const __m256i spread = _mm256_shuffle_epi8(packed, spread_four[j]);
      const __m256i pixels = _mm256_min_epu8(_mm256_and_si256(spread, bit_of_lane), one);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32 * j), pixels);
    }
  }
  unpack_one_by_one(packed_row, pixels, k, 0);
}

// Sixteen bytes at a time, eight to a vector: a byte permute puts packed
// byte q alone in the top byte of qword q, and a bit-matrix product (GFNI)
// with that qword as the matrix copies bit 7 - b of it into bit 0 of byte b.
ATKRASTER_TARGET_AVX512 void unpack_avx512(const unsigned char* packed_row, unsigned char* pixels,
                                           std::size_t count) {
  std::size_t k = unpack_one_by_one(packed_row, pixels, count, count - count % 8);
  alignas(64) std::uint8_t top_byte_of_qword[2][64];
  for (int i = 0; i < 64; ++i) {
    top_byte_of_qword[0][i] = static_cast<std::uint8_t>(i / 8);
    top_byte_of_qword[1][i] = static_cast<std::uint8_t>(8 + i / 8);
  }
  const __m512i spread[2] = {_mm512_load_si512(top_byte_of_qword[0]),
                             _mm512_load_si512(top_byte_of_qword[1])};
  const __mmask64 top_bytes = 0x8080808080808080ULL;
  const __m512i bit_of_byte = _mm512_set1_epi64(0x0102040810204080LL);
  const auto unpack_eight = [&](__m512i bytes, int half,
                                unsigned char* out) ATKRASTER_TARGET_AVX512 {
    const __m512i alone = _mm512_maskz_permutexvar_epi8(top_bytes, spread[half], bytes);
    _mm512_storeu_si512(out, _mm512_gf2p8affine_epi64_epi8(bit_of_byte, alone, 0));
  };
  if (k % 16 != 0) {
    k -= 8;
    unpack_eight(
        _mm512_castsi128_si512(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(packed_row + k))),
        0, pixels + 8 * k);
  }
  for (; k >= 16; k -= 16) {
    const __m512i sixteen = _mm512_castsi128_si512(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(packed_row + k - 16)));
    unpack_eight(sixteen, 1, pixels + 8 * (k - 8));
    unpack_eight(sixteen, 0, pixels + 8 * (k - 16));
  }
}
#endif

#if !ATKRASTER_SSE2
// Eight characters at a time, without vectors: all digits, or stop.
std::size_t convert_plain_portable(const unsigned char* chars, std::size_t count,
                                   unsigned char* pixels, std::size_t* filled, std::size_t wanted) {
  constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101ULL;
  std::size_t i = 0;
  for (; i + 8 <= count && *filled + 8 <= wanted; i += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, chars + i, 8);
    if ((eight & ~EVERY_BYTE) != '0' * EVERY_BYTE) break;
    eight -= '0' * EVERY_BYTE;
    std::memcpy(pixels + *filled, &eight, 8);
    *filled += 8;
  }
  return i;
}
#endif

// For a vector type: `ops` gives the masks of the digits and of the
// whitespace among WIDTH (at most 64) characters, and stores them as pixels.
// The ops take and give no vectors, so none passes between functions built
// for different processors.
template <class ops>
ATKRASTER_ALWAYS_INLINE std::size_t convert_plain_vectors(const unsigned char* chars,
                                                          std::size_t count, unsigned char* pixels,
                                                          std::size_t* filled, std::size_t wanted) {
  std::size_t i = 0;
  while (i + ops::WIDTH <= count && *filled + ops::WIDTH <= wanted) {
    const std::uint64_t others = ~ops::digits(chars + i) & ops::ALL;
    const std::size_t first_other =
        others == 0 ? ops::WIDTH : static_cast<std::size_t>(__builtin_ctzll(others));
    if (first_other < ops::WIDTH && !(ops::spaces(chars + i) >> first_other & 1)) break;
    ops::store_pixels(pixels + *filled, chars + i);
    *filled += first_other;
    i += std::min(first_other + 1, ops::WIDTH);
  }
  return i;
}

#if ATKRASTER_SSE2
struct sse2_ops {
  static constexpr std::size_t WIDTH = 16;
  static constexpr std::uint64_t ALL = 0xFFFF;
  static __m128i load(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  static std::uint64_t digits(const unsigned char* chars) {
    const __m128i zero_or_one = _mm_and_si128(load(chars), _mm_set1_epi8(static_cast<char>(0xFE)));
    return static_cast<std::uint64_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(zero_or_one, _mm_set1_epi8('0'))));
  }
  // ' ' and '\t' to '\r' (9 to 13).
  static std::uint64_t spaces(const unsigned char* chars) {
    const __m128i v = load(chars);
    const __m128i from_tab = _mm_sub_epi8(v, _mm_set1_epi8(9));
    const __m128i tab_to_return =
        _mm_cmpeq_epi8(_mm_min_epu8(from_tab, _mm_set1_epi8(4)), from_tab);
    return static_cast<std::uint64_t>(
        _mm_movemask_epi8(_mm_or_si128(tab_to_return, _mm_cmpeq_epi8(v, _mm_set1_epi8(' ')))));
  }
  static void store_pixels(unsigned char* to, const unsigned char* chars) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_sub_epi8(load(chars), _mm_set1_epi8('0')));
  }
};

std::size_t convert_plain_sse2(const unsigned char* chars, std::size_t count, unsigned char* pixels,
                               std::size_t* filled, std::size_t wanted) {
  return convert_plain_vectors<sse2_ops>(chars, count, pixels, filled, wanted);
}
#endif

#if ATKRASTER_AVX2
struct avx2_ops {
  static constexpr std::size_t WIDTH = 32;
  static constexpr std::uint64_t ALL = 0xFFFFFFFF;
  ATKRASTER_TARGET_AVX2 static std::uint64_t digits(const unsigned char* chars) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chars));
    const __m256i zero_or_one = _mm256_and_si256(v, _mm256_set1_epi8(static_cast<char>(0xFE)));
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(zero_or_one, _mm256_set1_epi8('0'))));
  }
  ATKRASTER_TARGET_AVX2 static std::uint64_t spaces(const unsigned char* chars) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chars));
    const __m256i from_tab = _mm256_sub_epi8(v, _mm256_set1_epi8(9));
    const __m256i tab_to_return =
        _mm256_cmpeq_epi8(_mm256_min_epu8(from_tab, _mm256_set1_epi8(4)), from_tab);
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_or_si256(tab_to_return, _mm256_cmpeq_epi8(v, _mm256_set1_epi8(' ')))));
  }
  ATKRASTER_TARGET_AVX2 static void store_pixels(unsigned char* to, const unsigned char* chars) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chars));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_sub_epi8(v, _mm256_set1_epi8('0')));
  }
};

ATKRASTER_TARGET_AVX2 std::size_t convert_plain_avx2(const unsigned char* chars, std::size_t count,
                                                     unsigned char* pixels, std::size_t* filled,
                                                     std::size_t wanted) {
  return convert_plain_vectors<avx2_ops>(chars, count, pixels, filled, wanted);
}

ATKRASTER_TARGET_AVX512 __m512i bytes_of(int value) {
  return _mm512_set1_epi8(static_cast<char>(value));
}

// Sixty-four characters at a time, with no dependence between one vector and
// the next but the pixel count: a compress (VBMI2) squeezes the digits
// together, and whitespace just drops out. Where the row ends inside the
// vector, the characters up to its last pixel are taken.
ATKRASTER_TARGET_AVX512 std::size_t convert_plain_avx512(const unsigned char* chars,
                                                         std::size_t count, unsigned char* pixels,
                                                         std::size_t* filled, std::size_t wanted) {
  std::size_t i = 0;
  while (i + 64 <= count && *filled < wanted) {
    const __m512i v = _mm512_loadu_si512(chars + i);
    const std::uint64_t digits =
        _cvtmask64_u64(_mm512_cmpeq_epi8_mask(_mm512_and_si512(v, bytes_of(0xFE)), bytes_of('0')));
    // ' ' and '\t' to '\r' (9 to 13).
    const std::uint64_t spaces =
        _cvtmask64_u64(_mm512_cmple_epu8_mask(_mm512_sub_epi8(v, bytes_of(9)), bytes_of(4)) |
                       _mm512_cmpeq_epi8_mask(v, bytes_of(' ')));
    const std::size_t needed = wanted - *filled;
    std::uint64_t taken = ~std::uint64_t{0};
    std::size_t took = 64;
    if (static_cast<std::size_t>(__builtin_popcountll(digits)) >= needed) {
      const auto last = static_cast<std::size_t>(
          __builtin_ctzll(_pdep_u64(std::uint64_t{1} << (needed - 1), digits)));
      took = last + 1;
      taken = _bzhi_u64(taken, static_cast<unsigned>(took));
    }
    if ((~(digits | spaces) & taken) != 0) break;
    const std::uint64_t kept = digits & taken;
    const auto pixel_count = static_cast<std::size_t>(__builtin_popcountll(kept));
    _mm512_mask_storeu_epi8(pixels + *filled, _bzhi_u64(~std::uint64_t{0}, pixel_count),
                            _mm512_maskz_compress_epi8(kept, _mm512_sub_epi8(v, bytes_of('0'))));
    *filled += pixel_count;
    i += took;
  }
  return i;
}
#endif
}  // namespace

std::vector<row_reader_kernels> row_reader_kernel_sets() {
#if ATKRASTER_SSE2
  std::vector<row_reader_kernels> sets{{"sse2", unpack_baseline, convert_plain_sse2}};
#else
  std::vector<row_reader_kernels> sets{{"portable", unpack_baseline, convert_plain_portable}};
#endif
#if ATKRASTER_AVX2
  if (cpu_has_avx2()) sets.push_back({"avx2", unpack_avx2, convert_plain_avx2});
  if (cpu_has_avx512()) sets.push_back({"avx512", unpack_avx512, convert_plain_avx512});
#endif
  return sets;
}
