// Reading rows, written once for every family: converting plain rows to
// pixels and packing them. A family adds to its vector layer
//
//   pack(pixels)   WIDTH packed bytes, in order, from 8 * WIDTH pixels,
//                  all read before any is stored
//   evens(v, w)    the bytes of the even lanes of v, then of w, in order
//
// and may add spaced(v), true only where v is spaced digits (a digit in each
// even lane, whitespace in each odd one), and all_plain_digits(v), true only
// where every lane of v is a digit, when it can tell these for less than
// gathering v's lanes.
//
// Included by a family's file inside its own namespace and target region,
// after kernels/generic/prerequisites.h; it includes nothing itself.

// Digits spaced out, each followed by one whitespace character, as some
// writers put them: a vector starting at a digit has other characters in its
// odd lanes.
template <class F>
constexpr std::uint64_t ODD_LANES = ALL_LANES<F> & 0xAAAAAAAAAAAAAAAAULL;

// A digit's pixel is its low bit: '0' is 0x30 and '1' is 0x31.
template <class F>
ATKRASTER_ALWAYS_INLINE typename F::vec pixels_of(typename F::vec digits) {
  return F::and_(digits, F::splat(1));
}

template <class F>
ATKRASTER_ALWAYS_INLINE std::uint64_t plain_others(typename F::vec chars) {
  return ~plain_digits<F>(chars) & ALL_LANES<F>;
}

template <class F>
ATKRASTER_ALWAYS_INLINE bool spaced_digits(typename F::vec chars) {
  if constexpr (requires { F::spaced(chars); })
    return F::spaced(chars);
  else
    return plain_others<F>(chars) == ODD_LANES<F> &&
           (plain_spaces<F>(chars) & ODD_LANES<F>) == ODD_LANES<F>;
}

// Wide vectors hold a line break more often than not, and a step that ends
// at it has the next load wait on where it is: they take the whole vector.
template <class F>
constexpr bool READS_WHOLE_VECTORS = F::WIDTH == 32;

// The bit after a vector's lanes.
template <class F>
constexpr std::uint64_t PAST_LANES = READS_WHOLE_VECTORS<F> ? std::uint64_t{1} << F::WIDTH % 64 : 0;

// Stores the pixels of `v`, spaced digits at `chars`, and of the vector after
// it if that is spaced digits too: WIDTH pixels. Returns whether it was.
template <class F>
ATKRASTER_ALWAYS_INLINE bool take_spaced_pair(const unsigned char* chars, typename F::vec v,
                                              unsigned char* pixels) {
  const auto w = F::load(chars + F::WIDTH);
  if (!spaced_digits<F>(w)) return false;
  F::store(pixels, pixels_of<F>(F::evens(v, w)));
  return true;
}

// Stores the pixels of `v`, the vector at `chars`, if its other characters,
// `others`, are one line break of one or two whitespace characters ("\n",
// "\r\n"), or it has none: the digits after the break are stored again from
// a load just past it, so that the next step's load waits on nothing.
// Returns how many pixels that made, 0 for none.
template <class F>
ATKRASTER_ALWAYS_INLINE std::size_t take_whole_vector(const unsigned char* chars, typename F::vec v,
                                                      std::uint64_t others, unsigned char* pixels) {
  const auto at = static_cast<std::size_t>(std::countr_zero(others | PAST_LANES<F>));
  const std::uint64_t line_break = others >> at;  // 0, or odd
  if (line_break > 3 || (plain_spaces<F>(v) & others) != others) return 0;
  const auto skipped = static_cast<std::size_t>(std::popcount(line_break));
  F::store(pixels, pixels_of<F>(v));
  F::store(pixels + at, pixels_of<F>(F::load(chars + at + skipped)));
  return F::WIDTH - skipped;
}

// The kernel set's convert_plain, a vector of characters at a time: the whole vector is stored as
// pixels, and counted up to its first character other than a digit; if that character is
// whitespace, the next vector starts after it. Spaced digits are taken from the even lanes.
template <class F>
std::size_t convert_plain_row(const unsigned char* chars, std::size_t count, unsigned char* pixels,
                              std::size_t& filled_out, std::size_t wanted) {
  // A local count: the pixel stores could otherwise be taken to change it.
  std::size_t filled = filled_out;
  std::size_t i = 0;
  while (i + F::WIDTH <= count && filled + F::WIDTH <= wanted) {
    const auto v = F::load(chars + i);
    if (spaced_digits<F>(v) && i + 2 * F::WIDTH <= count &&
        take_spaced_pair<F>(chars + i, v, pixels + filled)) {
      filled += F::WIDTH;
      i += 2 * F::WIDTH;
      continue;
    }
    // A vector of digits alone, the most common step.
    if constexpr (requires { F::all_plain_digits(v); }) {
      if (F::all_plain_digits(v)) {
        F::store(pixels + filled, pixels_of<F>(v));
        filled += F::WIDTH;
        i += F::WIDTH;
        continue;
      }
    }
    const std::uint64_t others = plain_others<F>(v);
    if constexpr (READS_WHOLE_VECTORS<F>) {
      if (i + 2 * F::WIDTH < count && filled + 2 * F::WIDTH <= wanted) {
        if (const std::size_t made = take_whole_vector<F>(chars + i, v, others, pixels + filled)) {
          filled += made;
          i += F::WIDTH;
          continue;
        }
      }
    }
    const std::size_t first_other =
        others == 0 ? F::WIDTH : static_cast<std::size_t>(std::countr_zero(others));
    if (first_other < F::WIDTH && !(plain_spaces<F>(v) >> first_other & 1)) break;
    F::store(pixels + filled, pixels_of<F>(v));
    filled += first_other;
    i += std::min(first_other + 1, F::WIDTH);
  }
  filled_out = filled;
  return i;
}

// The kernel set's pack: packs pixels[0..8 * bytes) into packed[0..bytes), leftmost pixel in the
// high bit, a vector of packed bytes at a time; `packed` may be `pixels`
// itself, as each step reads its pixels before it stores, and stores behind
// them.
template <class F>
void pack_row(const unsigned char* pixels, unsigned char* packed, std::size_t bytes) {
  std::size_t k = 0;
  for (; k + F::WIDTH <= bytes; k += F::WIDTH)
    F::store(packed + k, F::pack(pixels + 8 * k));
  for (; k < bytes; ++k)
    packed[k] = pack_eight(pixels + 8 * k);
}
