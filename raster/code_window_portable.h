// The window decoder's operations in plain C++, eight characters a word.
// Included by row_code_decoder.h only.
#pragma once

// One bit a lane, lane i to bit i, from lanes that are 0x80 or 0: the
// multiplier moves bit 8i + 7 to bit 56 + i, and no two products meet.
namespace portable_window {

inline unsigned gather_lane_bits(std::uint64_t lanes) {
  return static_cast<unsigned>(((lanes >> 7) * 0x0102040810204080ULL) >> 56);
}

inline window_masks classify_window(const unsigned char* chars) {
  window_masks masks;
  for (int word = 0; word < 8; ++word) {
    const std::uint64_t w = load_little_endian_u64(chars + 8 * word);
    const std::uint64_t prefix = lanes_between(w, '!', '/');
    masks.not_digits |= std::uint64_t{gather_lane_bits(~hex_digit_lanes(w) & HIGH_BITS)}
                        << (8 * word);
    masks.repeats |= std::uint64_t{gather_lane_bits(prefix)} << (8 * word);
  }
  return masks;
}

inline void decode_sixteen_lone_bytes(const unsigned char* digits, std::uint8_t* to) {
  for (int done = 0; done < 16; done += 4)
    store_four(to + done, hex_pairs_to_bytes(load_little_endian_u64(digits + 2 * done)));
}

}  // namespace portable_window
