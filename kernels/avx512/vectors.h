// What the AVX-512 family's own algorithms share: vectors of 64 bytes made
// when the program is compiled, and loading them.
//
// Included by kernels/avx512/avx512.cc inside its namespace and target
// region, before the family's vector layer; it includes nothing itself.

using byte_vector = std::array<std::uint8_t, 64>;

constexpr byte_vector make_bytes(int (*byte_at)(int)) {
  byte_vector bytes{};
  for (int j = 0; j < 64; ++j)
    bytes[j] = static_cast<std::uint8_t>(byte_at(j));
  return bytes;
}

alignas(64) inline constexpr byte_vector EACH_INDEX = make_bytes([](int j) { return j; });
// Lane i of a vector and the one after it side by side picks lane i + 1.
alignas(64) inline constexpr byte_vector ONE_ON = make_bytes([](int j) { return j + 1; });

inline __m512i load(const byte_vector& bytes) {
  return _mm512_load_si512(bytes.data());
}

inline __m512i bytes_of(int value) {
  return _mm512_set1_epi8(static_cast<char>(value));
}
