// The steps of the hot loops that are the same for every processor family,
// written once over a family's thin vector layer. A family F provides:
//
//   using vec; WIDTH                   a vector of WIDTH bytes (8 to 64)
//   load(p), store(p, v), splat(byte)
//   or_(a, b), and_(a, b)              bytewise
//   eq(a, b)                           lanes with the high bit set where
//   in_range(v, low, high)             true (low <= lane <= high, both
//                                      below 0x80), clear where false
//   lanes(v)                           bit i set where lane i's high bit is
//   before(v, previous)                lane i: lane i - 1, lane 0 from
//                                      the last lane of previous
//
// Lane i holds the byte at address i, on any byte order. A family may add
// solid(v), its lanes that are 0x00 or 0xFF, where it tells them for less
// than two comparisons.
//
// Included by a family's file inside its own namespace and target region,
// after kernels/generic/prerequisites.h; it includes nothing itself.

template <class F>
constexpr std::uint64_t ALL_LANES = F::WIDTH == 64 ? ~std::uint64_t{0}
                                                   : (std::uint64_t{1} << F::WIDTH) - 1;

// The lanes of the vectors part(0) to part(64 / WIDTH - 1) side by side,
// vector k's from bit WIDTH * k. A family whose lanes() is dear may gather
// four vectors' at once with its own lanes_of_four(a, b, c, d); the others
// take each vector's as it is made, as holding them all would take more
// registers than some families have.
template <class F, class Part>
ATKRASTER_ALWAYS_INLINE std::uint64_t lanes_of(Part part) {
  constexpr std::size_t N = 64 / F::WIDTH;
  if constexpr (N == 4 && requires { F::lanes_of_four(part(0), part(1), part(2), part(3)); }) {
    return F::lanes_of_four(part(0), part(1), part(2), part(3));
  } else {
    std::uint64_t lanes = 0;
    for (std::size_t k = 0; k < N; ++k)
      lanes |= F::lanes(part(k)) << (F::WIDTH * k);
    return lanes;
  }
}

// 32 bytes copied or filled a vector at a time where vectors are 16 or 32
// bytes wide: g++ makes a memcpy or memset of 32 bytes two 16-byte moves,
// and some processors store only once a cycle.
constexpr std::size_t WIDE_MOVE = 32;

template <class F>
constexpr bool MOVES_BY_VECTOR = F::WIDTH >= 16 && F::WIDTH <= WIDE_MOVE;

template <class F>
ATKRASTER_ALWAYS_INLINE void copy_wide(unsigned char* to, const unsigned char* from) {
  if constexpr (MOVES_BY_VECTOR<F>) {
    for (std::size_t k = 0; k < WIDE_MOVE; k += F::WIDTH)
      F::store(to + k, F::load(from + k));
  } else {
    std::memcpy(to, from, WIDE_MOVE);
  }
}

template <class F>
ATKRASTER_ALWAYS_INLINE void fill_wide(unsigned char* to, std::uint8_t byte) {
  if constexpr (MOVES_BY_VECTOR<F>) {
    const typename F::vec bytes = F::splat(byte);
    for (std::size_t k = 0; k < WIDE_MOVE; k += F::WIDTH)
      F::store(to + k, bytes);
  } else {
    std::memset(to, byte, WIDE_MOVE);
  }
}

// Which of the WIDTH bytes of `current` repeat the byte before them, given
// those bytes, and which are 0x00 or 0xFF.
template <class F>
ATKRASTER_ALWAYS_INLINE typename F::vec repeat_lanes(typename F::vec current,
                                                     typename F::vec before) {
  return F::eq(current, before);
}

template <class F>
ATKRASTER_ALWAYS_INLINE typename F::vec solid_lanes(typename F::vec current) {
  if constexpr (requires { F::solid(current); })
    return F::solid(current);
  else
    return F::or_(F::eq(current, F::splat(0x00)), F::eq(current, F::splat(0xFF)));
}

// A block's masks from which of its bytes repeat the one before them and
// which are solid: a byte equals the one after it exactly when that one
// repeats it. The last byte is taken as unlike what follows it, which
// scanning never asks.
inline block_masks block_masks_of(std::uint64_t repeats, std::uint64_t solid,
                                  std::uint8_t last_byte) {
  return {repeats, repeats | repeats >> 1 | solid, last_byte};
}

// The digits '0' and '1' among WIDTH characters, and the whitespace.
template <class F>
ATKRASTER_ALWAYS_INLINE std::uint64_t plain_digits(typename F::vec chars) {
  return F::lanes(F::eq(F::and_(chars, F::splat(0xFE)), F::splat('0')));
}

template <class F>
ATKRASTER_ALWAYS_INLINE std::uint64_t plain_spaces(typename F::vec chars) {
  return F::lanes(F::or_(F::in_range(chars, CONTROL_SPACE_FIRST, CONTROL_SPACE_LAST),
                         F::eq(chars, F::splat(' '))));
}

// The characters of run codes that are hex digits, and the repeat
// prefixes, among WIDTH characters.
template <class F>
ATKRASTER_ALWAYS_INLINE typename F::vec code_digits(typename F::vec chars) {
  return F::or_(F::in_range(chars, '0', '9'), F::in_range(chars, 'a', 'f'));
}

template <class F>
ATKRASTER_ALWAYS_INLINE typename F::vec code_repeat_prefixes(typename F::vec chars) {
  return F::in_range(chars, REPEAT_BASE + 2, REPEAT_BASE + MAX_REPEATED_RUN);
}
