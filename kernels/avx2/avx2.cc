// The AVX2 kernels, 32 bytes a vector, for x86 processors since Haswell;
// chosen when the program runs, so each function carries its own target.
#include "kernels/target.h"

#if ATKRASTER_WITH_AVX2
#include <immintrin.h>

#include "kernels/generic/prerequisites.h"

ATKRASTER_TARGET_REGION(ATKRASTER_AVX2_TARGET)
namespace {

struct avx2_family {
  using vec = __m256i;
  static constexpr std::size_t WIDTH = 32;

  static vec load(const unsigned char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static void store(unsigned char* p, vec v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  }
  static vec splat(std::uint8_t byte) { return _mm256_set1_epi8(static_cast<char>(byte)); }
  static vec or_(vec a, vec b) { return _mm256_or_si256(a, b); }
  static vec and_(vec a, vec b) { return _mm256_and_si256(a, b); }
  static vec eq(vec a, vec b) { return _mm256_cmpeq_epi8(a, b); }
  static vec in_range(vec v, unsigned low, unsigned high) {
    const vec from_low = _mm256_sub_epi8(v, splat(static_cast<std::uint8_t>(low)));
    return _mm256_cmpeq_epi8(
        _mm256_min_epu8(from_low, splat(static_cast<std::uint8_t>(high - low))), from_low);
  }
  static std::uint64_t lanes(vec v) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(v)); }
  // Byte shifts work within 128-bit halves: alignr takes the neighbouring
  // halves swapped in.
  static vec before(vec v, vec previous) {
    return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(previous, v, 0x21), 15);
  }

  // Movemask gathers pixel i of each 32 into bit i, so the bytes come out
  // mirrored, their first pixel in the low bit.
  static vec pack(const unsigned char* pixels) {
    int masks[8];
    for (int j = 0; j < 8; ++j)
      masks[j] = _mm256_movemask_epi8(_mm256_slli_epi16(load(pixels + 32 * j), 7));
    return mirror(_mm256_setr_epi32(masks[0], masks[1], masks[2], masks[3], masks[4], masks[5],
                                    masks[6], masks[7]));
  }
  // Packing works within halves, v's and w's taking turns, which a permute
  // puts in order.
  static vec evens(vec v, vec w) {
    const vec low_bytes = _mm256_set1_epi16(0x00FF);
    const vec packed =
        _mm256_packus_epi16(_mm256_and_si256(v, low_bytes), _mm256_and_si256(w, low_bytes));
    return _mm256_permute4x64_epi64(packed, 0xD8);
  }
  static std::uint8_t last_lane(vec v) {
    return static_cast<std::uint8_t>(_mm256_extract_epi8(v, 31));
  }
  // Each nibble mirrored by a byte shuffle, and the two swapped.
  static vec mirror(vec v) {
    const vec low_to_high =
        _mm256_setr_epi8(0x00, 0x80, 0x40, 0xC0, 0x20, 0xA0, 0x60, 0xE0, 0x10, 0x90, 0x50, 0xD0,
                         0x30, 0xB0, 0x70, 0xF0, 0x00, 0x80, 0x40, 0xC0, 0x20, 0xA0, 0x60, 0xE0,
                         0x10, 0x90, 0x50, 0xD0, 0x30, 0xB0, 0x70, 0xF0);
    return _mm256_or_si256(_mm256_shuffle_epi8(low_to_high, low_nibbles(v)),
                           _mm256_shuffle_epi8(_mm256_srli_epi16(low_to_high, 4), high_nibbles(v)));
  }
  // Each byte's two digits by byte shuffles from the table of hex digits,
  // high nibble first. Unpacking works within halves: bytes 0-7 and 16-23,
  // then 8-15 and 24-31.
  static void hex(vec v, char* digits) {
    const vec table =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(hex_digits)));
    const vec first = _mm256_shuffle_epi8(table, high_nibbles(v));
    const vec second = _mm256_shuffle_epi8(table, low_nibbles(v));
    const vec low = _mm256_unpacklo_epi8(first, second);
    const vec high = _mm256_unpackhi_epi8(first, second);
    auto* out = reinterpret_cast<unsigned char*>(digits);
    store(out, _mm256_permute2x128_si256(low, high, 0x20));
    store(out + 32, _mm256_permute2x128_si256(low, high, 0x31));
  }
  static vec low_nibbles(vec v) { return _mm256_and_si256(v, splat(0x0F)); }
  static vec high_nibbles(vec v) { return low_nibbles(_mm256_srli_epi16(v, 4)); }

  // A digit's value is its low four bits, plus 9 for 'a'..'f'; a multiply
  // and add of each pair makes its byte, and a pack puts the bytes in order
  // (within halves, which a permute undoes).
  static void decode_lone_bytes(const unsigned char* digits, std::uint8_t* to, unsigned) {
    vec bytes[2];
    for (int half = 0; half < 2; ++half) {
      const vec chars = load(digits + 32 * half);
      const vec values =
          _mm256_add_epi8(_mm256_and_si256(chars, splat(0x0F)),
                          _mm256_and_si256(_mm256_cmpgt_epi8(chars, splat('9')), splat(9)));
      bytes[half] = _mm256_maddubs_epi16(values, _mm256_set1_epi16(0x0110));
    }
    store(to, _mm256_permute4x64_epi64(_mm256_packus_epi16(bytes[0], bytes[1]), 0xD8));
  }
};

#include "kernels/generic/algorithm.h"

}  // namespace

kernel_set avx2_kernel_set() {
  return generic_kernel_set<avx2_family>("avx2");
}
ATKRASTER_END_TARGET_REGION
#endif
