// The AVX-512 family's own reading of plain rows: sixty-four characters at a
// time, with no dependence between one vector and the next but the pixel
// count. A compress (VBMI2) squeezes the digits together, and whitespace just
// drops out. Where the row ends inside the vector, the characters up to its
// last pixel are taken.
//
// Included by kernels/avx512/avx512.cc inside its namespace and target
// region, after the family's vector layer; it includes nothing itself.

std::size_t convert_plain_by_compress(const unsigned char* chars, std::size_t count,
                                      unsigned char* pixels, std::size_t& filled_out,
                                      std::size_t wanted) {
  // A local count: the pixel stores could otherwise be taken to change it.
  std::size_t filled = filled_out;
  std::size_t i = 0;
  while (i + 64 <= count && filled < wanted) {
    const __m512i v = _mm512_loadu_si512(chars + i);
    const std::uint64_t digits = plain_digits<avx512_family>(v);
    const std::uint64_t spaces = plain_spaces<avx512_family>(v);
    const std::size_t needed = wanted - filled;
    std::uint64_t taken = ~std::uint64_t{0};
    std::size_t took = 64;
    if (static_cast<std::size_t>(std::popcount(digits)) >= needed) {
      const auto last = static_cast<std::size_t>(
          std::countr_zero(_pdep_u64(std::uint64_t{1} << (needed - 1), digits)));
      took = last + 1;
      taken = _bzhi_u64(taken, static_cast<unsigned>(took));
    }
    if ((~(digits | spaces) & taken) != 0) break;
    const std::uint64_t kept = digits & taken;
    const auto pixel_count = static_cast<std::size_t>(std::popcount(kept));
    _mm512_mask_storeu_epi8(pixels + filled, _bzhi_u64(~std::uint64_t{0}, pixel_count),
                            _mm512_maskz_compress_epi8(kept, _mm512_sub_epi8(v, bytes_of('0'))));
    filled += pixel_count;
    i += took;
  }
  filled_out = filled;
  return i;
}
