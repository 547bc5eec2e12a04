// The SSE2 kernels, sixteen bytes a vector, for every x86-64 (and 32-bit x86
// built with SSE2). SSE2 is part of the build's target, so these need no
// target of their own.
#include "kernels/target.h"

#if ATKRASTER_WITH_SSE2
#include <emmintrin.h>

#include "kernels/generic/prerequisites.h"

namespace {

struct sse2_family {
  using vec = __m128i;
  static constexpr std::size_t WIDTH = 16;

  static vec load(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  static void store(unsigned char* p, vec v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static vec splat(std::uint8_t byte) { return _mm_set1_epi8(static_cast<char>(byte)); }
  static vec or_(vec a, vec b) { return _mm_or_si128(a, b); }
  static vec and_(vec a, vec b) { return _mm_and_si128(a, b); }
  static vec eq(vec a, vec b) { return _mm_cmpeq_epi8(a, b); }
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

  // Shifting each 16-bit lane left by 7 puts each byte's low bit in its
  // sign bit, which movemask gathers: bit i of the mask is pixel i, so each
  // byte comes out mirrored, its first pixel in the low bit.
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
    return mirror(_mm_set_epi64x(static_cast<long long>(pack64(pixels + 64)),
                                 static_cast<long long>(pack64(pixels))));
  }
  static vec evens(vec v, vec w) {
    const vec low_bytes = _mm_set1_epi16(0x00FF);
    return _mm_packus_epi16(_mm_and_si128(v, low_bytes), _mm_and_si128(w, low_bytes));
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
  static void hex(vec v, char* digits) {
    const vec high = _mm_and_si128(_mm_srli_epi16(v, 4), splat(0x0F));
    const vec low = _mm_and_si128(v, splat(0x0F));
    auto* out = reinterpret_cast<unsigned char*>(digits);
    store(out, to_text(_mm_unpacklo_epi8(high, low)));
    store(out + 16, to_text(_mm_unpackhi_epi8(high, low)));
  }
  // A digit's value is its low four bits, plus 9 for 'a'..'f'. Each 16-bit
  // lane holds a byte's two digits, the high one h in its low half and the
  // low one l above it: times 0x1001 the lane's high half is 16 * h + l.
  static vec decode_eight_lone_bytes(const unsigned char* digits) {
    const vec chars = load(digits);
    const vec letter_extra = _mm_and_si128(_mm_cmpgt_epi8(chars, splat('9')), splat(9));
    const vec values = _mm_add_epi8(_mm_and_si128(chars, splat(0x0F)), letter_extra);
    return _mm_srli_epi16(_mm_mullo_epi16(values, _mm_set1_epi16(0x1001)), 8);
  }
  static void decode_lone_bytes(const unsigned char* digits, std::uint8_t* to, unsigned) {
    for (int half = 0; half < 2; ++half) {
      store(to + 16 * half, _mm_packus_epi16(decode_eight_lone_bytes(digits + 32 * half),
                                             decode_eight_lone_bytes(digits + 32 * half + 16)));
    }
  }
};

#include "kernels/generic/algorithm.h"

}  // namespace

kernel_set sse2_kernel_set() {
  return generic_kernel_set<sse2_family>("sse2");
}
#endif
