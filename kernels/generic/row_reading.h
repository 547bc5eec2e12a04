// Reading rows, written once for every family: unpacking raw rows,
// converting plain ones and packing them. A family adds to its vector layer
//
//   UNPACK_BYTES, unpack(packed, pixels)   UNPACK_BYTES packed bytes into
//                                          8 * UNPACK_BYTES pixels, all
//                                          read before any is stored
//   mirror(v)                              each byte's bits the other way
//                                          round, for pack_row (with pack,
//                                          see block_scan.h); a family with
//                                          WRITES_RUN_CODES gives
//                                          pack_in_order(pixels) instead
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

// A vector of characters at a time: the whole vector is stored as pixels,
// and counted up to its first character other than a digit; if that
// character is whitespace, the next vector starts after it.
template <class F>
ATKRASTER_ALWAYS_INLINE std::size_t convert_plain_row(const unsigned char* chars, std::size_t count,
                                                      unsigned char* pixels,
                                                      std::size_t* filled_out, std::size_t wanted) {
  // A local count: the pixel stores could otherwise be taken to change it.
  std::size_t filled = *filled_out;
  std::size_t i = 0;
  while (i + F::WIDTH <= count && filled + F::WIDTH <= wanted) {
    const auto v = F::load(chars + i);
    const std::uint64_t others = ~plain_digits<F>(v) & ALL_LANES<F>;
    const std::size_t first_other =
        others == 0 ? F::WIDTH : static_cast<std::size_t>(__builtin_ctzll(others));
    if (first_other < F::WIDTH && !(plain_spaces<F>(v) >> first_other & 1)) break;
    F::store(pixels + filled, F::sub(v, F::splat('0')));
    filled += first_other;
    i += std::min(first_other + 1, F::WIDTH);
  }
  *filled_out = filled;
  return i;
}

// Packs pixels[0..8 * bytes) into packed[0..bytes), leftmost pixel in the
// high bit, a vector of packed bytes at a time; `packed` may be `pixels`
// itself, as each step reads its pixels before it stores, and stores behind
// them.
template <class F>
ATKRASTER_ALWAYS_INLINE void pack_row(const unsigned char* pixels, unsigned char* packed,
                                      std::size_t bytes) {
  std::size_t k = 0;
  for (; k + F::WIDTH <= bytes; k += F::WIDTH) {
    if constexpr (F::WRITES_RUN_CODES) {
      F::store(packed + k, F::pack_in_order(pixels + 8 * k));
    } else {
      F::store(packed + k, F::mirror(F::pack(pixels + 8 * k)));
    }
  }
  for (; k < bytes; ++k)
    packed[k] = MIRRORED_TO_BYTE[mirrored_pack8(pixels + 8 * k)];
}
