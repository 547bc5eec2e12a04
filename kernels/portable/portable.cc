// The plain C++ kernels: no intrinsics, eight bytes to a 64-bit word. Every
// processor runs them, and every other family is tested against them.
#include "kernels/generic/prerequisites.h"

namespace {

struct portable_family {
  using vec = std::uint64_t;
  static constexpr std::size_t WIDTH = 8;

  static vec load(const unsigned char* p) { return load_little_endian<vec>(p); }
  static void store(unsigned char* p, vec v) { store_little_endian(p, v); }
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
  // A byte is 0x00 or 0xFF when each of its bits equals the one above it;
  // masked to seven bits, the differences cannot carry into the next lane.
  static vec solid(vec v) {
    const vec differences = (v ^ (v >> 1)) & LOW_SEVEN_BITS;
    return ~(differences + LOW_SEVEN_BITS) & HIGH_BITS;
  }
  static vec in_range(vec v, unsigned low, unsigned high) { return lanes_between(v, low, high); }
  static std::uint64_t lanes(vec v) { return gather_lane_bits(v & HIGH_BITS); }
  static vec before(vec v, vec previous) { return v << 8 | previous >> 56; }

  static vec pack(const unsigned char* pixels) {
    vec bytes = 0;
    for (int k = 0; k < 8; ++k)
      bytes |= vec{pack_eight(pixels + 8 * k)} << (8 * k);
    return bytes;
  }
  static std::uint8_t last_lane(vec v) { return static_cast<std::uint8_t>(v >> 56); }
  // '0' and '1' differ from 0x30 only in the low bit.
  static bool all_plain_digits(vec v) { return ((v ^ splat('0')) & splat(0xFE)) == 0; }
  // Only spaces between the digits, as they mostly are: other whitespace
  // is taken by the steps for any row.
  static bool spaced(vec v) { return (v & 0xFFFEFFFEFFFEFFFEULL) == 0x2030203020302030ULL; }
  static vec evens(vec v, vec w) { return evens_of(v) | evens_of(w) << 32; }
  static vec evens_of(vec v) {
    v &= 0x00FF00FF00FF00FFULL;
    v = (v | v >> 8) & 0x0000FFFF0000FFFFULL;
    return (v | v >> 16) & 0xFFFFFFFFULL;
  }
  static void hex(vec v, char* digits) {
    auto* out = reinterpret_cast<unsigned char*>(digits);
    store_little_endian(out, hex_of_four(static_cast<std::uint32_t>(v)));
    store_little_endian(out + 8, hex_of_four(static_cast<std::uint32_t>(v >> 32)));
  }

  // Words are narrow: the first eight digits, then up to 32 and up to 64 in
  // one go each where more are asked for, so that how many are decoded hangs
  // on the stretch's length, which the processor cannot guess, at two
  // branches rather than at every word.
  static void decode_lone_bytes(const unsigned char* digits, std::uint8_t* to, unsigned count) {
    store_little_endian(to, hex_pairs_to_bytes(load(digits)));
    if (count <= 8) return;
    for (unsigned k = 8; k < 32; k += 8)
      store_little_endian(to + k / 2, hex_pairs_to_bytes(load(digits + k)));
    if (count <= 32) return;
    for (unsigned k = 32; k < 64; k += 8)
      store_little_endian(to + k / 2, hex_pairs_to_bytes(load(digits + k)));
  }
};

#include "kernels/generic/algorithm.h"

}  // namespace

kernel_set portable_kernel_set() {
  return generic_kernel_set<portable_family>("portable");
}
