// The NEON kernels, sixteen bytes a vector, for every aarch64 processor.
#include "kernels/target.h"

#if ATKRASTER_WITH_NEON
#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "kernels/generic/prerequisites.h"

namespace {

struct neon_family {
  using vec = uint8x16_t;
  static constexpr std::size_t WIDTH = 16;

  static vec load(const unsigned char* p) { return vld1q_u8(p); }
  static void store(unsigned char* p, vec v) { vst1q_u8(p, v); }
  static vec splat(std::uint8_t byte) { return vdupq_n_u8(byte); }
  static vec or_(vec a, vec b) { return vorrq_u8(a, b); }
  static vec and_(vec a, vec b) { return vandq_u8(a, b); }
  static vec eq(vec a, vec b) { return vceqq_u8(a, b); }
  // Below `low` wraps round to large values.
  static vec in_range(vec v, unsigned low, unsigned high) {
    return vcleq_u8(vsubq_u8(v, splat(static_cast<std::uint8_t>(low))),
                    splat(static_cast<std::uint8_t>(high - low)));
  }
  // NEON has no movemask: each lane keeps its own bit, and adding the eight
  // lanes of each half gathers them.
  static std::uint64_t lanes(vec v) {
    static const std::uint8_t BIT_OF_LANE[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                 1, 2, 4, 8, 16, 32, 64, 128};
    const vec bits = vandq_u8(v, vld1q_u8(BIT_OF_LANE));
    return vaddv_u8(vget_low_u8(bits)) | static_cast<std::uint64_t>(vaddv_u8(vget_high_u8(bits)))
                                             << 8;
  }
  // Four vectors' at once: pairwise adds fold their bits into eight bytes,
  // half the steps of gathering each vector's on its own.
  static std::uint64_t lanes_of_four(vec a, vec b, vec c, vec d) {
    static const std::uint8_t BIT_OF_LANE[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                 1, 2, 4, 8, 16, 32, 64, 128};
    const vec bit = vld1q_u8(BIT_OF_LANE);
    const vec ab = vpaddq_u8(vandq_u8(a, bit), vandq_u8(b, bit));
    const vec cd = vpaddq_u8(vandq_u8(c, bit), vandq_u8(d, bit));
    const vec abcd = vpaddq_u8(ab, cd);
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(abcd, abcd)), 0);
  }
  static vec before(vec v, vec previous) { return vextq_u8(previous, v, 15); }

  // Pixel i of each eight shifted to bit i, and three rounds of pairwise
  // adds sum each eight into one byte, in order, mirrored: its first pixel
  // in the low bit. A bit reversal puts it in the high bit.
  static vec pack(const unsigned char* pixels) {
    static const std::int8_t SHIFT_OF_LANE[16] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7};
    const int8x16_t shifts = vld1q_s8(SHIFT_OF_LANE);
    vec shifted[8];
    for (int j = 0; j < 8; ++j)
      shifted[j] = vshlq_u8(vandq_u8(load(pixels + 16 * j), splat(1)), shifts);
    const vec pairs[4] = {vpaddq_u8(shifted[0], shifted[1]), vpaddq_u8(shifted[2], shifted[3]),
                          vpaddq_u8(shifted[4], shifted[5]), vpaddq_u8(shifted[6], shifted[7])};
    return vrbitq_u8(vpaddq_u8(vpaddq_u8(pairs[0], pairs[1]), vpaddq_u8(pairs[2], pairs[3])));
  }
  static std::uint8_t last_lane(vec v) { return vgetq_lane_u8(v, 15); }
  static vec evens(vec v, vec w) { return vuzp1q_u8(v, w); }
  // Each byte's two digits by lookups in the table of hex digits, high
  // nibble first, side by side by an interleaving store.
  static void hex(vec v, char* digits) {
    const vec table = vld1q_u8(reinterpret_cast<const std::uint8_t*>(hex_digits));
    uint8x16x2_t pair;
    pair.val[0] = vqtbl1q_u8(table, vshrq_n_u8(v, 4));
    pair.val[1] = vqtbl1q_u8(table, vandq_u8(v, splat(0x0F)));
    vst2q_u8(reinterpret_cast<std::uint8_t*>(digits), pair);
  }

  // A de-interleaving load splits high and low digits; a digit's value is
  // its low four bits, plus 9 for 'a'..'f'.
  static void decode_lone_bytes(const unsigned char* digits, std::uint8_t* to, unsigned) {
    const auto value = [](vec c) {
      return vaddq_u8(vandq_u8(c, vdupq_n_u8(0x0F)),
                      vandq_u8(vcgtq_u8(c, vdupq_n_u8('9')), vdupq_n_u8(9)));
    };
    for (int half = 0; half < 2; ++half) {
      const uint8x16x2_t pair = vld2q_u8(digits + 32 * half);
      vst1q_u8(to + 16 * half, vsliq_n_u8(value(pair.val[1]), value(pair.val[0]), 4));
    }
  }
};

#include "kernels/generic/algorithm.h"

}  // namespace

kernel_set neon_kernel_set() {
  return generic_kernel_set<neon_family>("neon");
}
#endif
