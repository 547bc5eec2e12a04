// Decoding the plain codes of a row 64 characters at a time, written once
// for every family. A family adds to its vector layer
//
//   decode_lone_bytes(digits, to, count)   the bytes of at least the first
//                                          `count` of 64 hex digits (an
//                                          even count), storing up to 32
//
// Included by a family's file inside its own namespace and target region,
// after kernels/generic/prerequisites.h; it includes nothing itself.

template <class F>
ATKRASTER_ALWAYS_INLINE window_masks classify_window(const unsigned char* chars) {
  const auto at = [&](std::size_t k) { return F::load(chars + F::WIDTH * k); };
  return {~lanes_of<F>([&](std::size_t k) { return code_digits<F>(at(k)); }),
          lanes_of<F>([&](std::size_t k) { return code_repeat_prefixes<F>(at(k)); })};
}

// The kernel set's decode_codes: plain codes, 64 characters at a time, while the input has
// characters past the window to read ahead and the codes fit the row: where the codes start is
// found from masks of the whole window, so each step waits on a bit scan rather than on the
// characters it decodes. A step takes the lone bytes before the next character that is not a digit,
// and then that code, a solid run or a repeated byte, written with a store of 32 bytes; or, with no
// code left in the window, 16 lone bytes. Anything else goes back to the caller.
constexpr std::size_t WIDE_RUN_STORE = 32;
static_assert(WIDE_RUN_STORE <= DECODE_SLACK, "stores past the row must stay in its slack");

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
  while (end - next >= DECODE_LOOKAHEAD) {
    const window_masks masks = classify_window<F>(next);
    unsigned at = 0;
    while (at < 64) {
      const std::uint64_t rest = masks.not_digits >> at;
      const unsigned lone = rest == 0 ? 64 - at : static_cast<unsigned>(std::countr_zero(rest));
      const unsigned code_at = at + lone;
      if (code_at + 2 >= 64) {  // no whole code left in this window
        if (lone < 32) break;   // read it in the next
        if (size - filled < 16) return stop_at(next + at);
        F::decode_lone_bytes(next + at, packed + filled, 32);
        filled += 16;
        at += 32;
        continue;
      }
      if (lone % 2 != 0 || lone / 2 > size - filled)
        return stop_at(next + at);  // digits apart, or no room
      // All the lone bytes, up to 31.
      F::decode_lone_bytes(next + at, packed + filled, lone);
      filled += lone / 2;

      // Solid runs and repeats come in any order: neither is told from the
      // other by a branch. A repeat prefix needs the two characters after
      // it to be digits.
      const fast_code code = FAST_CODES[next[code_at]];
      const auto repeat = static_cast<unsigned>(masks.repeats >> code_at) & 1;
      const bool apart = ((masks.not_digits >> code_at) & (6 * repeat)) != 0;
      if (apart || code.count > size - filled) return stop_at(next + code_at);
      const auto repeated = static_cast<std::uint8_t>(CODE_MEANINGS[next[code_at + 1]].value << 4 |
                                                      CODE_MEANINGS[next[code_at + 2]].value);
      const auto byte = static_cast<std::uint8_t>(code.solid | (repeated & (0 - repeat)));
      std::memset(packed + filled, byte, WIDE_RUN_STORE);
      filled += code.count;
      at = code_at + 1 + 2 * repeat;
    }
    next += at;
  }
  return stop_at(next);
}
