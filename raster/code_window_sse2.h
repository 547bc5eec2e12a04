// The window decoder's operations with SSE2, part of every x86-64: sixteen
// characters a vector. Included by row_code_decoder.h only.
#pragma once

#include <emmintrin.h>

namespace sse2_window {

inline unsigned sse2_lanes_between(__m128i chars, char low, char high) {
  // Bytes of 0x80 and above compare as negative, below any low bound here.
  const __m128i in_range = _mm_and_si128(_mm_cmpgt_epi8(chars, _mm_set1_epi8(low - 1)),
                                         _mm_cmplt_epi8(chars, _mm_set1_epi8(high + 1)));
  return static_cast<unsigned>(_mm_movemask_epi8(in_range));
}

inline window_masks classify_window(const unsigned char* chars) {
  window_masks masks;
  for (int part = 0; part < 4; ++part) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + 16 * part));
    const unsigned digits = sse2_lanes_between(v, '0', '9') | sse2_lanes_between(v, 'a', 'f');
    masks.not_digits |= std::uint64_t{~digits & 0xFFFF} << (16 * part);
    masks.repeats |= std::uint64_t{sse2_lanes_between(v, '!', '/')} << (16 * part);
  }
  return masks;
}

// A digit's value is its low four bits, plus 9 for 'a'..'f'; each 16-bit
// lane holds a byte's two digits, the high one in its low half.
inline __m128i decode_eight_lone_bytes(const unsigned char* digits) {
  const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(digits));
  const __m128i letter_extra =
      _mm_and_si128(_mm_cmpgt_epi8(chars, _mm_set1_epi8('9')), _mm_set1_epi8(9));
  const __m128i values = _mm_add_epi8(_mm_and_si128(chars, _mm_set1_epi8(0x0F)), letter_extra);
  return _mm_or_si128(_mm_slli_epi16(_mm_and_si128(values, _mm_set1_epi16(0x00FF)), 4),
                      _mm_srli_epi16(values, 8));
}

inline void decode_sixteen_lone_bytes(const unsigned char* digits, std::uint8_t* to) {
  const __m128i bytes =
      _mm_packus_epi16(decode_eight_lone_bytes(digits), decode_eight_lone_bytes(digits + 16));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes);
}

}  // namespace sse2_window
