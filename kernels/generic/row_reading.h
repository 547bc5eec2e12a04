// Reading rows, written once for every family: unpacking raw rows and
// converting plain ones. A family adds to its vector layer
//
//   UNPACK_BYTES, unpack(packed, pixels)   UNPACK_BYTES packed bytes into
//                                          8 * UNPACK_BYTES pixels, all
//                                          read before any is stored
//
// Included by a family's file inside its own namespace and target region,
// after kernels/generic/prerequisites.h; it includes nothing itself.

// The eight pixels of a packed byte, leftmost first.
constexpr std::array<std::array<unsigned char, 8>, 256> make_unpacked_bytes() {
  std::array<std::array<unsigned char, 8>, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (unsigned bit = 0; bit < 8; ++bit)
      table[byte][bit] = (byte >> (7 - bit)) & 1;
  }
  return table;
}
constexpr auto UNPACKED_BYTES = make_unpacked_bytes();

// Works from the last byte backward: byte k lands on pixels 8k..8k+7, at or
// after k, so in place each byte is read before pixels overwrite it. The
// bytes past the last whole step go one at a time.
template <class F>
ATKRASTER_ALWAYS_INLINE void unpack_row(const unsigned char* packed, unsigned char* pixels,
                                        std::size_t count) {
  std::size_t k = count;
  for (; k % F::UNPACK_BYTES != 0; --k)
    std::memcpy(pixels + 8 * (k - 1), UNPACKED_BYTES[packed[k - 1]].data(), 8);
  for (; k > 0; k -= F::UNPACK_BYTES)
    F::unpack(packed + k - F::UNPACK_BYTES, pixels + 8 * (k - F::UNPACK_BYTES));
}

// Appends pixels to a packed row a word at a time: `bits` holds the pixels
// from byte `at` on, pixel j in bit j, the order masks come in; `count` is
// below 64.
struct bit_appender {
  unsigned char* packed;
  std::size_t at;
  std::uint64_t bits;
  unsigned count;
};

// Takes up the pixels already in the byte that pixel `filled` falls in.
inline bit_appender start_appending(unsigned char* packed, std::size_t filled) {
  const auto in_byte = static_cast<unsigned>(filled % 8);
  const std::uint64_t before =
      in_byte == 0 ? 0 : MIRRORED_TO_BYTE[packed[filled / 8]] & ((1u << in_byte) - 1);
  return {packed, filled / 8, before, in_byte};
}

// Appends the pixels in the low `count` bits of `bits` (the others 0); a
// word, once full, is stored with each byte mirrored into packed order, by
// `mirror` where a family has a faster way than the plain one.
template <std::uint64_t (*mirror)(std::uint64_t) = mirror_each_byte>
ATKRASTER_ALWAYS_INLINE void append_bits(bit_appender& to, std::uint64_t bits, unsigned count) {
  to.bits |= bits << to.count;
  const unsigned total = to.count + count;
  if (total >= 64) {
    store_little_endian_u64(to.packed + to.at, mirror(to.bits));
    to.at += 8;
    to.bits = to.count == 0 ? 0 : bits >> (64 - to.count);
    to.count = total - 64;
  } else {
    to.count = total;
  }
}

// Stores the bytes of the pixels still held, the bits after them 0.
inline void finish_appending(const bit_appender& to) {
  const std::uint64_t bytes = mirror_each_byte(to.bits);
  for (unsigned k = 0; 8 * k < to.count; ++k)
    to.packed[to.at + k] = static_cast<unsigned char>(bytes >> (8 * k));
}

// A vector of characters at a time: the pixels are those of its digits up to
// its first character other than a digit; if that character is whitespace,
// the next vector starts after it.
template <class F>
ATKRASTER_ALWAYS_INLINE std::size_t convert_plain_row(const unsigned char* chars, std::size_t count,
                                                      unsigned char* packed,
                                                      std::size_t* filled_out, std::size_t wanted) {
  std::size_t filled = *filled_out;
  bit_appender appender = start_appending(packed, filled);
  std::size_t i = 0;
  while (i + F::WIDTH <= count && filled + F::WIDTH <= wanted) {
    const auto v = F::load(chars + i);
    const std::uint64_t others = ~plain_digits<F>(v) & ALL_LANES<F>;
    const auto first_other = others == 0 ? static_cast<unsigned>(F::WIDTH)
                                         : static_cast<unsigned>(__builtin_ctzll(others));
    if (first_other < F::WIDTH && !(plain_spaces<F>(v) >> first_other & 1)) break;
    const std::uint64_t before_other =
        first_other == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << first_other) - 1;
    append_bits(appender, F::lanes(F::eq(v, F::splat('1'))) & before_other, first_other);
    filled += first_other;
    i += std::min<std::size_t>(first_other + 1, F::WIDTH);
  }
  finish_appending(appender);
  *filled_out = filled;
  return i;
}
