// The WebAssembly SIMD128 kernels, sixteen bytes a vector, for browsers and
// runtimes that run the SIMD proposal.
#include "kernels/target.h"

#if ATKRASTER_WITH_SIMD128
#include <wasm_simd128.h>

#include <cstddef>
#include <cstdint>

#include "kernels/generic/prerequisites.h"

namespace {

struct simd128_family {
  using vec = v128_t;
  static constexpr std::size_t WIDTH = 16;

  static vec load(const unsigned char* p) { return wasm_v128_load(p); }
  static void store(unsigned char* p, vec v) { wasm_v128_store(p, v); }
  static vec splat(std::uint8_t byte) { return wasm_u8x16_splat(byte); }
  static vec or_(vec a, vec b) { return wasm_v128_or(a, b); }
  static vec and_(vec a, vec b) { return wasm_v128_and(a, b); }
  static vec eq(vec a, vec b) { return wasm_i8x16_eq(a, b); }
  // Below `low` wraps round to large values.
  static vec in_range(vec v, unsigned low, unsigned high) {
    return wasm_u8x16_le(wasm_i8x16_sub(v, splat(static_cast<std::uint8_t>(low))),
                         splat(static_cast<std::uint8_t>(high - low)));
  }
  static std::uint64_t lanes(vec v) { return wasm_i8x16_bitmask(v); }
  static vec before(vec v, vec previous) {
    return wasm_i8x16_shuffle(previous, v, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                              29, 30);
  }

  // A pixel's bit shifted to the top of its lane, each eight lanes reversed
  // so that the bitmask puts the first pixel in the high bit: sixteen
  // pixels give two packed bytes, in order in a little-endian word.
  static vec pack(const unsigned char* pixels) {
    alignas(16) std::uint16_t packed[8];
    for (int j = 0; j < 8; ++j) {
      const vec top = wasm_i8x16_shl(load(pixels + 16 * j), 7);
      packed[j] = static_cast<std::uint16_t>(wasm_i8x16_bitmask(
          wasm_i8x16_shuffle(top, top, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8)));
    }
    return wasm_v128_load(packed);
  }
  static std::uint8_t last_lane(vec v) { return wasm_u8x16_extract_lane(v, 15); }
  static vec evens(vec v, vec w) {
    return wasm_i8x16_shuffle(v, w, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
  }
  // Each byte's two digits by lookups in the table of hex digits, high
  // nibble first, side by side by interleaving shuffles.
  static void hex(vec v, char* digits) {
    const vec table = wasm_v128_load(hex_digits);
    const vec high = wasm_i8x16_swizzle(table, wasm_u8x16_shr(v, 4));
    const vec low = wasm_i8x16_swizzle(table, wasm_v128_and(v, splat(0x0F)));
    wasm_v128_store(digits, wasm_i8x16_shuffle(high, low, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21,
                                               6, 22, 7, 23));
    wasm_v128_store(digits + 16, wasm_i8x16_shuffle(high, low, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28,
                                                    13, 29, 14, 30, 15, 31));
  }

  // A digit's value is its low four bits, plus 9 for 'a'..'f'. A pair is a
  // 16-bit lane, its first digit in the low byte: that moves up to the high
  // nibble, the second comes down, and narrowing puts the bytes in order.
  // Byte shuffles of two vectors, and byte shifts, cost engines without them
  // several instructions each.
  static void decode_lone_bytes(const unsigned char* digits, std::uint8_t* to, unsigned) {
    const auto pairs = [](vec c) {
      const vec values = wasm_i8x16_add(wasm_v128_and(c, splat(0x0F)),
                                        wasm_v128_and(wasm_u8x16_gt(c, splat('9')), splat(9)));
      return wasm_v128_or(wasm_v128_and(wasm_i16x8_shl(values, 4), wasm_i16x8_splat(0xF0)),
                          wasm_u16x8_shr(values, 8));
    };
    for (int half = 0; half < 2; ++half)
      store(to + 16 * half, wasm_u8x16_narrow_i16x8(pairs(load(digits + 32 * half)),
                                                    pairs(load(digits + 32 * half + 16))));
  }
};

#include "kernels/generic/algorithm.h"

}  // namespace

kernel_set simd128_kernel_set() {
  return generic_kernel_set<simd128_family>("simd128");
}
#endif
