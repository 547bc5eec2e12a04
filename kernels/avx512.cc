// The AVX-512 kernels, 64 bytes a vector, for processors with byte permutes
// and compresses (VBMI, VBMI2) and bit-matrix products (GFNI): Ice Lake, Zen
// 4 and later. They find all the runs of a block at once and write their
// codes together (avx512_run_codes.h), and decode a window of codes at once
// (avx512_code_windows.h). Chosen when the program runs, so each function
// carries its own target.
#include "kernels/sse2.h"

#if ATKRASTER_WITH_AVX512
// GCC 12 warns of the undefined vectors inside its own AVX-512 intrinsics.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#include <immintrin.h>

#include "kernels/avx512_code_windows.h"
#include "kernels/avx512_run_codes.h"
#include "kernels/generic/prerequisites.h"

ATKRASTER_TARGET_REGION(ATKRASTER_AVX512_TARGET)
namespace {

using run_codes_avx512::bytes_of;
using run_codes_avx512::load;
using run_codes_avx512::make_bytes;

// Lane i of `current` and `next` side by side picks lane i - 1 (ONE_ON, in
// avx512_run_codes.h, picks lane i + 1).
alignas(64) constexpr run_codes_avx512::byte_vector ONE_BACK = make_bytes([](int j) {
  return j == 0 ? 63 : 64 + j - 1;
});

// A bit-matrix product (GFNI) with this matrix mirrors each byte.
constexpr long long MIRROR_MATRIX = static_cast<long long>(0x8040201008040201ULL);

struct avx512_family {
  using vec = __m512i;
  static constexpr std::size_t WIDTH = 64;
  static constexpr std::size_t UNPACK_BYTES = 16;
  static constexpr bool WRITES_RUN_CODES = true;
  static constexpr bool OWN_DECODER = true;

  static vec load(const unsigned char* p) { return _mm512_loadu_si512(p); }
  static void store(unsigned char* p, vec v) { _mm512_storeu_si512(p, v); }
  static vec splat(std::uint8_t byte) { return bytes_of(byte); }
  static vec or_(vec a, vec b) { return _mm512_or_si512(a, b); }
  static vec and_(vec a, vec b) { return _mm512_and_si512(a, b); }
  static vec eq(vec a, vec b) { return _mm512_movm_epi8(_mm512_cmpeq_epi8_mask(a, b)); }
  static vec sub(vec a, vec b) { return _mm512_sub_epi8(a, b); }
  static vec in_range(vec v, unsigned low, unsigned high) {
    return _mm512_movm_epi8(
        _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, bytes_of(low)), bytes_of(high - low)));
  }
  static std::uint64_t lanes(vec v) { return _cvtmask64_u64(_mm512_movepi8_mask(v)); }
  static vec before(vec v, vec previous) {
    return _mm512_permutex2var_epi8(previous, run_codes_avx512::load(ONE_BACK), v);
  }
  static vec after(vec v, vec next) {
    return _mm512_permutex2var_epi8(v, run_codes_avx512::load(run_codes_avx512::ONE_ON), next);
  }

  using block_runs = run_codes_avx512::block_runs;
  static block_runs measure_block_runs(const std::uint8_t* block, std::uint64_t starts) {
    return run_codes_avx512::measure_block_runs(block, starts);
  }
  static std::uint64_t long_runs(const block_runs& runs, std::uint64_t written) {
    return run_codes_avx512::long_runs(runs, written);
  }
  static unsigned char* write_run_codes(unsigned char* cursor, const block_runs& runs,
                                        std::uint64_t written, std::uint64_t starts) {
    return run_codes_avx512::write_run_codes(cursor, runs, written, starts);
  }

  static bool all_white(const unsigned char* pixels) {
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
  // looked for (not_lone is 0). load_block takes the same from packed bytes.
  static block_masks pack_block(const unsigned char* pixels, std::uint8_t* bytes) {
    return block_of(mirror(pack_in_order(pixels)), bytes);
  }

  static vec pack_in_order(const unsigned char* pixels) {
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

  static block_masks load_block(const unsigned char* packed, std::uint8_t* bytes) {
    return block_of(mirror(_mm512_loadu_si512(packed)), bytes);
  }

  static vec mirror(vec v) {
    return _mm512_gf2p8affine_epi64_epi8(v, _mm512_set1_epi64(MIRROR_MATRIX), 0);
  }

  // Stores a block's mirrored bytes in bytes[1..BLOCK] and finds its repeats.
  static block_masks block_of(vec current, std::uint8_t* bytes) {
    _mm512_storeu_si512(bytes + 1, current);
    const __m512i before_current = before(current, bytes_of(bytes[0]));
    const __mmask64 repeats = _mm512_cmpeq_epi8_mask(current, before_current);
    return {_cvtmask64_u64(repeats), 0,
            static_cast<std::uint8_t>(_mm_extract_epi8(_mm512_extracti32x4_epi32(current, 3), 15))};
  }

  // The digits come from MIRRORED_NIBBLE_DIGITS by byte shuffles, and a
  // two-source byte permute interleaves them straight into their order.
  static void hex(vec mirrored, char* digits) {
    const __m512i table = _mm512_broadcast_i32x4(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(MIRRORED_NIBBLE_DIGITS)));
    const __m512i nibble = bytes_of(0x0F);
    const __m512i first = _mm512_shuffle_epi8(table, _mm512_and_si512(mirrored, nibble));
    const __m512i second =
        _mm512_shuffle_epi8(table, _mm512_and_si512(_mm512_srli_epi16(mirrored, 4), nibble));
    for (int half = 0; half < 2; ++half) {
      _mm512_storeu_si512(
          digits + 64 * half,
          _mm512_permutex2var_epi8(
              first, run_codes_avx512::load(run_codes_avx512::INTERLEAVE[half]), second));
    }
  }

  // Eight bytes to a vector: a byte permute puts packed byte q alone in the
  // top byte of qword q, and a bit-matrix product (GFNI) with that qword as
  // the matrix copies bit 7 - b of it into bit 0 of byte b.
  static void unpack(const unsigned char* packed, unsigned char* pixels) {
    alignas(64) static constexpr std::uint8_t TOP_BYTE_OF_QWORD[2][64] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2,
         2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5,
         5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7},
        {8,  8,  8,  8,  8,  8,  8,  8,  9,  9,  9,  9,  9,  9,  9,  9,  10, 10, 10, 10, 10, 10,
         10, 10, 11, 11, 11, 11, 11, 11, 11, 11, 12, 12, 12, 12, 12, 12, 12, 12, 13, 13, 13, 13,
         13, 13, 13, 13, 14, 14, 14, 14, 14, 14, 14, 14, 15, 15, 15, 15, 15, 15, 15, 15}};
    const __mmask64 top_bytes = 0x8080808080808080ULL;
    const __m512i bit_of_byte = _mm512_set1_epi64(0x0102040810204080LL);
    const __m512i sixteen =
        _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(packed)));
    for (int half = 0; half < 2; ++half) {
      const __m512i alone = _mm512_maskz_permutexvar_epi8(
          top_bytes, _mm512_load_si512(TOP_BYTE_OF_QWORD[half]), sixteen);
      _mm512_storeu_si512(pixels + 64 * half, _mm512_gf2p8affine_epi64_epi8(bit_of_byte, alone, 0));
    }
  }

  // Its own decoder takes a whole window at once (avx512_code_windows.h).
  static const unsigned char* decode_codes(const unsigned char* chars, const unsigned char* end,
                                           std::uint8_t* packed, std::size_t& filled,
                                           std::size_t size) {
    return code_windows_avx512::decode_codes(chars, end, packed, filled, size);
  }
};

// The generic steps first: the algorithms after them use them.
// clang-format off
#include "kernels/generic/vector_steps.h"
#include "kernels/generic/row_reading.h"
#include "kernels/generic/block_scan.h"
#include "kernels/generic/code_window.h"
#include "kernels/generic/entries.h"
// clang-format on

// Sixty-four characters at a time, with no dependence between one vector and
// the next but the pixel count: a compress (VBMI2) squeezes the digits
// together, and whitespace just drops out. Where the row ends inside the
// vector, the characters up to its last pixel are taken.
std::size_t convert_plain_by_compress(const unsigned char* chars, std::size_t count,
                                      unsigned char* pixels, std::size_t* filled_out,
                                      std::size_t wanted) {
  // A local count: the pixel stores could otherwise be taken to change it.
  std::size_t filled = *filled_out;
  std::size_t i = 0;
  while (i + 64 <= count && filled < wanted) {
    const __m512i v = _mm512_loadu_si512(chars + i);
    const std::uint64_t digits = plain_digits<avx512_family>(v);
    const std::uint64_t spaces = plain_spaces<avx512_family>(v);
    const std::size_t needed = wanted - filled;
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
    _mm512_mask_storeu_epi8(pixels + filled, _bzhi_u64(~std::uint64_t{0}, pixel_count),
                            _mm512_maskz_compress_epi8(kept, _mm512_sub_epi8(v, bytes_of('0'))));
    filled += pixel_count;
    i += took;
  }
  *filled_out = filled;
  return i;
}

}  // namespace

kernel_set avx512_kernel_set() {
  kernel_set set = generic_kernel_set<avx512_family>("avx512");
  set.convert_plain = convert_plain_by_compress;
  return set;
}
ATKRASTER_END_TARGET_REGION
#endif
