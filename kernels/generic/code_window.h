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

// The byte of the two digits from character j.
template <class F>
ATKRASTER_ALWAYS_INLINE std::uint8_t pair_at(const unsigned char* chars, const window_pairs& pairs,
                                             unsigned j) {
  if constexpr (DECODES_WHOLE_WINDOWS<F>)
    return *pairs_from(pairs, j);
  else
    return static_cast<std::uint8_t>(CODE_MEANINGS[chars[j]].value << 4 |
                                     CODE_MEANINGS[chars[j + 1]].value);
}

// How many of the WIDTH characters from `chars` on are `c`, before any other.
template <class F>
ATKRASTER_ALWAYS_INLINE unsigned same_characters(const unsigned char* chars, unsigned char c) {
  return static_cast<unsigned>(
      std::countr_one(F::lanes(F::eq(F::load(chars), F::splat(c))) & ALL_LANES<F>));
}

// The kernel set's decode_codes: plain codes, 64 characters at a time, while the input has
// characters past the window to read ahead and the codes fit the row: where the codes start is
// found from masks of the whole window, so each step waits on a bit scan rather than on the
// characters it decodes. A step copies the lone bytes before the next character that is not a
// digit, and then that code, a solid run or a repeated byte, written with a store of 32 bytes; or,
// with no code left in the window, 16 lone bytes. Anything else goes back to the caller.

template <class F>
const unsigned char* decode_codes(const unsigned char* next, const unsigned char* end,
                                  std::uint8_t* packed, std::size_t& filled_out, std::size_t size) {
  // `filled` is kept in a local: the row's byte stores could otherwise be
  // taken to change it, and each step would wait on reading it back.
  std::size_t filled = filled_out;
  const auto stop_at = [&](const unsigned char* at) {
    filled_out = filled;
    return at;
  };
  window_pairs pairs;
  while (end - next >= DECODE_LOOKAHEAD) {
    const window_masks masks = classify_window<F>(next);
    decode_window_pairs<F>(next, pairs);
    unsigned at = 0;
    while (at < 64) {
      const std::uint64_t rest = masks.not_digits >> at;
      const unsigned lone = rest == 0 ? 64 - at : static_cast<unsigned>(std::countr_zero(rest));
      const unsigned code_at = at + lone;
      if (code_at + 2 >= 64) {  // no whole code left in this window
        if (lone < 32) break;   // read it in the next
        if (size - filled < 16) return stop_at(next + at);
        copy_lone_bytes<F>(next, pairs, at, 32, packed + filled);
        filled += 16;
        at += 32;
        continue;
      }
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
      const bool apart = ((masks.not_digits >> code_at) & (6 * repeat)) != 0;
      if (apart || code.count > size - filled) return stop_at(next + code_at);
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
    next += at;
  }
  return stop_at(next);
}
