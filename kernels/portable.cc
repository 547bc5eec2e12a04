// The plain C++ kernels: no intrinsics, eight bytes to a 64-bit word. Every
// processor runs them, and every other family is tested against them.
#include "kernels/generic/prerequisites.h"

namespace {

constexpr std::uint64_t LOW_SEVEN_BITS = 0x7F7F7F7F7F7F7F7FULL;

inline void store_little_endian_u64(unsigned char* bytes, std::uint64_t value) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  value = __builtin_bswap64(value);
#endif
  std::memcpy(bytes, &value, sizeof value);
}

struct portable_family {
  using vec = std::uint64_t;
  static constexpr std::size_t WIDTH = 8;
  static constexpr std::size_t UNPACK_BYTES = 8;
  static constexpr bool WRITES_RUN_CODES = false;
  static constexpr bool OWN_DECODER = false;

  static vec load(const unsigned char* p) { return load_little_endian_u64(p); }
  static void store(unsigned char* p, vec v) { store_little_endian_u64(p, v); }
  static vec splat(std::uint8_t byte) { return EVERY_BYTE * byte; }
  static vec or_(vec a, vec b) { return a | b; }
  static vec and_(vec a, vec b) { return a & b; }
  // Lanes that are true have their high bit set, which is all that lanes()
  // and the other steps read. A lane of a ^ b is zero exactly where adding
  // 0x7F to its low seven bits leaves the high bit clear and it had none.
  static vec eq(vec a, vec b) {
    const vec x = a ^ b;
    return ~(((x & LOW_SEVEN_BITS) + LOW_SEVEN_BITS) | x) & HIGH_BITS;
  }
  // Subtracts with each lane's high bit lent in first, so no borrow crosses.
  static vec sub(vec a, vec b) {
    return ((a | HIGH_BITS) - (b & LOW_SEVEN_BITS)) ^ ((a ^ ~b) & HIGH_BITS);
  }
  static vec in_range(vec v, unsigned low, unsigned high) { return lanes_between(v, low, high); }
  static std::uint64_t lanes(vec v) { return gather_lane_bits(v & HIGH_BITS); }
  static vec before(vec v, vec previous) { return v << 8 | previous >> 56; }
  static vec after(vec v, vec next) { return v >> 8 | next << 56; }

  static vec pack(const unsigned char* pixels) {
    vec bytes = 0;
    for (int k = 0; k < 8; ++k)
      bytes |= vec{mirrored_pack8(pixels + 8 * k)} << (8 * k);
    return bytes;
  }
  static std::uint8_t last_lane(vec v) { return static_cast<std::uint8_t>(v >> 56); }
  // Swaps neighbouring bits, then pairs, then nibbles, in every byte.
  static vec mirror(vec v) {
    v = (v >> 1 & EVERY_BYTE * 0x55) | (v & EVERY_BYTE * 0x55) << 1;
    v = (v >> 2 & EVERY_BYTE * 0x33) | (v & EVERY_BYTE * 0x33) << 2;
    return (v >> 4 & EVERY_BYTE * 0x0F) | (v & EVERY_BYTE * 0x0F) << 4;
  }
  static void hex(vec v, char* digits) {
    for (int k = 0; k < 8; ++k)
      std::memcpy(digits + 2 * k, &MIRRORED_HEX[2 * ((v >> (8 * k)) & 0xFF)], 2);
  }
  static void hex_packed(vec v, char* digits) {
    for (int k = 0; k < 8; ++k)
      std::memcpy(digits + 2 * k, &BYTE_HEX[2 * ((v >> (8 * k)) & 0xFF)], 2);
  }
  static bool all_white(const unsigned char* pixels) {
    vec any = 0;
    for (std::size_t i = 0; i < 8 * BLOCK; i += 8)
      any |= load(pixels + i);
    return any == 0;
  }

  // Eight pixels a byte from a table, the eight bytes read first, so that
  // the pixels may overwrite them.
  static void unpack(const unsigned char* packed, unsigned char* pixels);

  static void decode_lone_bytes(const unsigned char* digits, std::uint8_t* to) {
    for (int k = 0; k < 8; ++k)
      store_four(to + 4 * k, hex_pairs_to_bytes(load(digits + 8 * k)));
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

void portable_family::unpack(const unsigned char* packed, unsigned char* pixels) {
  const vec bytes = load(packed);
  for (int k = 0; k < 8; ++k)
    std::memcpy(pixels + 8 * k, UNPACKED_BYTES[(bytes >> (8 * k)) & 0xFF].data(), 8);
}

}  // namespace

kernel_set portable_kernel_set() {
  return generic_kernel_set<portable_family>("portable");
}
