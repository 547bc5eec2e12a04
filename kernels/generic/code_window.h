// Decoding the plain codes of a row 64 characters at a time, written once
// for every family. A family adds to its vector layer
//
//   decode_lone_bytes(digits, to, count)   the bytes of at least the first
//                                          `count` of 64 hex digits (an
//                                          even count), storing up to 32;
//                                          vector families are asked for 64
//
// Included by a family's file inside its own namespace and target region,
// after kernels/generic/prerequisites.h; it includes nothing itself.

// Vector families mark a window's repeat prefixes with its digits, so that
// a step finds where the next code starts from masks at hand rather than
// after loading the code. Plain words take it from the code instead: for
// them classifying the window is the larger cost.
template <class F>
constexpr bool MASKS_REPEATS = F::WIDTH >= 16;

template <class F>
ATKRASTER_ALWAYS_INLINE window_masks classify_window(const unsigned char* chars) {
  const auto at = [&](std::size_t k) { return F::load(chars + F::WIDTH * k); };
  window_masks masks{~lanes_of<F>([&](std::size_t k) { return code_digits<F>(at(k)); })};
  if constexpr (MASKS_REPEATS<F>)
    masks.repeats = lanes_of<F>([&](std::size_t k) { return code_repeat_prefixes<F>(at(k)); });
  return masks;
}

// Where a step finds the bytes of its lone digits. A vector family decodes
// every pair of a window's characters once, at both parities, into `pairs`:
// the pair starting at character j is at[j % 2 * 128 + j / 2], j rotated
// right by one in a byte, so a stretch of lone digits has its bytes side by
// side wherever it starts, and a step only copies them. Plain words are
// narrow: decoding a window twice over costs them more than decoding each
// stretch's digits as it comes.
template <class F>
constexpr bool DECODES_WHOLE_WINDOWS = F::WIDTH >= 16;

struct window_pairs {
  std::uint8_t at[192] = {};  // 32 bytes are copied from any start of either parity
};

template <class F>
ATKRASTER_ALWAYS_INLINE void decode_window_pairs(const unsigned char* chars, window_pairs& pairs) {
  if constexpr (DECODES_WHOLE_WINDOWS<F>) {
    F::decode_lone_bytes(chars, pairs.at, 64);
    F::decode_lone_bytes(chars + 1, pairs.at + 128, 64);
  }
}

inline const std::uint8_t* pairs_from(const window_pairs& pairs, unsigned j) {
  return pairs.at + std::rotr(static_cast<std::uint8_t>(j), 1);
}

// A step stores its lone bytes, and its run, with one wide move each.
static_assert(WIDE_MOVE <= DECODE_SLACK, "stores past the row must stay in its slack");

// The bytes of the `digits` lone digits from character j, up to 32 stored.
template <class F>
ATKRASTER_ALWAYS_INLINE void copy_lone_bytes(const unsigned char* chars, const window_pairs& pairs,
                                             unsigned j, unsigned digits, std::uint8_t* to) {
  if constexpr (DECODES_WHOLE_WINDOWS<F>)
    copy_wide<F>(to, pairs_from(pairs, j));
  else
    F::decode_lone_bytes(chars + j, to, digits);
}

// How many of the WIDTH characters from `chars` on are `c`, before any other.
template <class F>
ATKRASTER_ALWAYS_INLINE unsigned same_characters(const unsigned char* chars, unsigned char c) {
  return static_cast<unsigned>(
      std::countr_one(F::lanes(F::eq(F::load(chars), F::splat(c))) & ALL_LANES<F>));
}

// The byte of the two digits from character j of a window, j up to 64: the
// pairs a window decodes start before its end.
template <class F>
ATKRASTER_ALWAYS_INLINE std::uint8_t pair_at(const unsigned char* chars, const window_pairs& pairs,
                                             unsigned j) {
  if (DECODES_WHOLE_WINDOWS<F> && j < 64) return *pairs_from(pairs, j);
  return static_cast<std::uint8_t>(CODE_MEANINGS[chars[j]].value << 4 |
                                   CODE_MEANINGS[chars[j + 1]].value);
}

// Which characters of a window are followed, one or two on, by one that is
// not a digit: a repeat prefix there has its digits apart.
inline std::uint64_t apart_after(const window_masks& masks, const window_masks& after) {
  const std::uint64_t one_on = masks.not_digits >> 1 | after.not_digits << 63;
  const std::uint64_t two_on = masks.not_digits >> 2 | after.not_digits << 62;
  return one_on | two_on;
}

// The bytes of the lone digits from character `at` to the window's end,
// with the pair that crosses it; none where the window after shows that
// the digits, counted to its first code, are not whole pairs.
inline unsigned window_end_bytes(unsigned at, const window_masks& after) {
  const unsigned digits = 64 - at;
  const unsigned in_all = digits + static_cast<unsigned>(std::countr_zero(after.not_digits));
  if (after.not_digits != 0 && in_all % 2 != 0) return 0;
  return (digits + 1) / 2;
}

// The kernel set's decode_codes: plain codes, a window of 64 characters at a time, while the input
// has the window after it ready and the codes fit the row. Windows follow each other 64 characters
// apart, whatever their codes, and a window's masks are made while the one before is decoded: a
// step waits on a bit scan, and a new window on nothing but where the last code of the one before
// ended. A step copies the lone bytes before the next character that is not a digit, and then that
// code, a solid run or a repeated byte, written with a store of 32 bytes; the lone bytes at a
// window's end are copied to it, or one digit past it. Anything else goes back to the caller.
template <class F>
const unsigned char* decode_codes(const unsigned char* next, const unsigned char* end,
                                  std::uint8_t* packed, std::size_t& filled_out, std::size_t size) {
  // `filled` is kept in a local: the row's byte stores could otherwise be
  // taken to change it, and each step would wait on reading it back.
  std::size_t filled = filled_out;
  unsigned at = 0;  // where in the window at `next` the next code starts
  const auto stop_at = [&](const unsigned char* from) {
    filled_out = filled;
    return from;
  };
  if (end - next < DECODE_LOOKAHEAD) return next;
  window_pairs pairs;
  window_masks masks = classify_window<F>(next);
  for (; end - next >= DECODE_LOOKAHEAD; next += 64, at -= 64) {
    const window_masks after = classify_window<F>(next + 64);
    const std::uint64_t apart = apart_after(masks, after);
    decode_window_pairs<F>(next, pairs);
    while (at < 64) {
      const std::uint64_t rest = masks.not_digits >> at;
      if (rest == 0) {  // lone digits to the window's end
        const unsigned bytes = window_end_bytes(at, after);
        if (bytes == 0 || bytes > size - filled) return stop_at(next + at);
        copy_lone_bytes<F>(next, pairs, at, 2 * bytes, packed + filled);
        filled += bytes;
        at += 2 * bytes;
        break;
      }
      const auto lone = static_cast<unsigned>(std::countr_zero(rest));
      const unsigned code_at = at + lone;
      if (lone % 2 != 0 || lone / 2 > size - filled)
        return stop_at(next + at);  // digits apart, or no room
      // All the lone bytes, up to 31.
      copy_lone_bytes<F>(next, pairs, at, lone, packed + filled);
      filled += lone / 2;

      // Solid runs and repeats come in any order: neither is told from the
      // other by a branch. A repeat prefix needs the two characters after
      // it to be digits.
      const fast_code code = FAST_CODES[next[code_at]];
      unsigned repeat = code.repeat;
      if constexpr (MASKS_REPEATS<F>) repeat = static_cast<unsigned>(masks.repeats >> code_at) & 1;
      if (((apart >> code_at) & repeat) != 0 || code.count > size - filled)
        return stop_at(next + code_at);
      const std::uint8_t repeated = pair_at<F>(next, pairs, code_at + 1);
      const auto byte = static_cast<std::uint8_t>(code.solid | (repeated & (0 - repeat)));
      fill_wide<F>(packed + filled, byte);
      filled += code.count;
      at = code_at + 1 + 2 * repeat;
      // A blank stretch is the longest white run over and over: the same
      // solid run code again goes with this one, up to a vector of them.
      if (next[code_at + 1] == next[code_at]) [[unlikely]] {
        const unsigned again = same_characters<F>(next + at, next[code_at]);
        const std::size_t bytes = std::size_t{again} * code.count;
        if (bytes <= size - filled) {
          for (std::size_t done = 0; done < bytes; done += WIDE_MOVE)
            fill_wide<F>(packed + filled + done, byte);
          filled += bytes;
          at += again;
        }
      }
    }
    masks = after;
  }
  return stop_at(next + at);
}
