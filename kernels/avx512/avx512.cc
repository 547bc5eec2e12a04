// The AVX-512 kernels, 64 bytes a vector, for processors with byte permutes
// and compresses (VBMI, VBMI2) and bit-matrix products (GFNI): Ice Lake, Zen
// 4 and later. Chosen when the program runs, so each function carries its
// own target. The family packs rows with the generic code; it reads plain
// rows (plain_rows.h), encodes (run_codes.h) and decodes (code_windows.h)
// with algorithms of its own, each included here after the vector layer.
#include "kernels/target.h"

#if ATKRASTER_WITH_AVX512
// GCC 12 warns of the undefined vectors inside its own AVX-512 intrinsics.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#include <immintrin.h>

#include "kernels/generic/prerequisites.h"

ATKRASTER_TARGET_REGION(ATKRASTER_AVX512_TARGET)
namespace {

#include "kernels/avx512/vectors.h"

struct avx512_family {
  using vec = __m512i;
  static constexpr std::size_t WIDTH = 64;

  static vec load(const unsigned char* p) { return _mm512_loadu_si512(p); }
  static void store(unsigned char* p, vec v) { _mm512_storeu_si512(p, v); }
  static vec splat(std::uint8_t byte) { return bytes_of(byte); }
  static vec or_(vec a, vec b) { return _mm512_or_si512(a, b); }
  static vec and_(vec a, vec b) { return _mm512_and_si512(a, b); }
  static vec eq(vec a, vec b) { return _mm512_movm_epi8(_mm512_cmpeq_epi8_mask(a, b)); }
  static vec in_range(vec v, unsigned low, unsigned high) {
    return _mm512_movm_epi8(
        _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, bytes_of(low)), bytes_of(high - low)));
  }
  static std::uint64_t lanes(vec v) { return _cvtmask64_u64(_mm512_movepi8_mask(v)); }

  // A bit-matrix product (GFNI) with a qword of eight pixels as the matrix
  // gathers their low bits into one byte, leftmost pixel in the high bit.
  // Vector j puts its packed bytes at byte j of each qword, and a byte
  // permute puts all 64 in order.
  static vec pack(const unsigned char* pixels) {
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
    return _mm512_permutexvar_epi8(_mm512_load_si512(IN_ORDER), interleaved);
  }
};

// clang-format off
#include "kernels/generic/algorithm.h"
#include "kernels/avx512/plain_rows.h"
#include "kernels/avx512/run_codes.h"
#include "kernels/avx512/code_windows.h"
// clang-format on

}  // namespace

kernel_set avx512_kernel_set() {
  return {.name = "avx512",
          .convert_plain = convert_plain_by_compress,
          .pack = pack_row<avx512_family>,
          .scan_packed_row = scan_packed_row_at_once,
          .decode_codes = decode_codes_at_once};
}
ATKRASTER_END_TARGET_REGION
#endif
