// The steps of the hot loops that are the same for every processor family,
// written once over a family's thin vector layer. A family F provides:
//
//   using vec; WIDTH                   a vector of WIDTH bytes (8 to 64)
//   load(p), store(p, v), splat(byte)
//   or_(a, b), and_(a, b), sub(a, b)   bytewise
//   eq(a, b)                           lanes with the high bit set where
//   in_range(v, low, high)             true (low <= lane <= high, both
//                                      below 0x80), clear where false
//   lanes(v)                           bit i set where lane i's high bit is
//   before(v, previous)                lane i: lane i - 1, lane 0 from
//                                      the last lane of previous
//   after(v, next)                     lane i: lane i + 1, the last lane
//                                      from lane 0 of next
//
// Lane i holds the byte at address i, on any byte order.
//
// Included by a family's file inside its own namespace and target region,
// after kernels/generic/prerequisites.h; it includes nothing itself.

template <class F>
constexpr std::uint64_t ALL_LANES = F::WIDTH == 64 ? ~std::uint64_t{0}
                                                   : (std::uint64_t{1} << F::WIDTH) - 1;

// The masks of the WIDTH bytes of `current`, given the bytes before and
// after each of them.
template <class F>
ATKRASTER_ALWAYS_INLINE block_masks compare_neighbours(typename F::vec current,
                                                       typename F::vec before,
                                                       typename F::vec after) {
  const auto repeats = F::eq(current, before);
  const auto solid = F::or_(F::eq(current, F::splat(0x00)), F::eq(current, F::splat(0xFF)));
  const auto not_lone = F::or_(F::or_(repeats, solid), F::eq(current, after));
  return {F::lanes(repeats), F::lanes(not_lone), 0};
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

// The characters of run codes that are not hex digits, and the repeat
// prefixes, among WIDTH characters.
template <class F>
ATKRASTER_ALWAYS_INLINE std::uint64_t code_not_digits(typename F::vec chars) {
  const auto digits = F::or_(F::in_range(chars, '0', '9'), F::in_range(chars, 'a', 'f'));
  return ~F::lanes(digits) & ALL_LANES<F>;
}

template <class F>
ATKRASTER_ALWAYS_INLINE std::uint64_t code_repeat_prefixes(typename F::vec chars) {
  return F::lanes(F::in_range(chars, REPEAT_BASE + 2, REPEAT_BASE + MAX_REPEATED_RUN));
}
