// The AVX-512 family's own decoder: the plain codes of a row, 64 characters
// at a time, with byte permutes and compresses, which is what rows of many
// short codes (dithering, noise) need.
//
// All that a window's codes need is worked out for the whole window at
// once: where codes start and lone bytes' digits pair up, where the first
// character stands that the fast path cannot take, the window's lone bytes
// squeezed together, and in the lane of each code its byte and count. A
// step per code is then a bit scan and two stores: the lone bytes before
// the code and the code's run.
//
// Included by kernels/avx512/avx512.cc inside its namespace and target
// region, after the family's vector layer; it includes nothing itself.

// How many bytes the code starting with character c gives, 0 for
// characters that start no code; and the value of c as a hex digit.
constexpr int count_of(int c) {
  const code_meaning meaning = CODE_MEANINGS[static_cast<unsigned>(c)];
  return meaning.kind >= code_kind::white_run ? meaning.value : 0;
}
constexpr int nibble_of(int c) {
  const code_meaning meaning = CODE_MEANINGS[static_cast<unsigned>(c)];
  return meaning.kind == code_kind::digit ? meaning.value : 0;
}
static_assert(code_kind::white_run < code_kind::black_run &&
              code_kind::white_run < code_kind::repeat);

// Tables of the 128 seven-bit characters, in halves for a two-source byte
// permute; characters from 0x80 on are strays, whatever their entry.
using char_table = std::array<byte_vector, 2>;
alignas(64) inline constexpr char_table COUNTS = {
    make_bytes([](int c) { return count_of(c); }),
    make_bytes([](int c) { return count_of(64 + c); })};
alignas(64) inline constexpr char_table NIBBLES = {
    make_bytes([](int c) { return nibble_of(c); }),
    make_bytes([](int c) { return nibble_of(64 + c); })};

// Lane i of a window and the vector after it side by side picks lane i + 2
// (avx512_vectors::ONE_ON picks lane i + 1).
alignas(64) inline constexpr byte_vector TWO_ON = make_bytes([](int j) { return j + 2; });

inline __m512i look_up(const char_table& table, __m512i chars) {
  return _mm512_permutex2var_epi8(load(table[0]), chars, load(table[1]));
}

inline std::uint64_t between(__m512i chars, int low, int high) {
  return _cvtmask64_u64(
      _mm512_cmple_epu8_mask(_mm512_sub_epi8(chars, bytes_of(low)), bytes_of(high - low)));
}

inline std::uint64_t hex_digits_in(__m512i chars) {
  return between(chars, '0', '9') | between(chars, 'a', 'f');
}

// A window of 64 characters, read with the 64 after it, whose first `skip`
// characters (up to 2) the window before took.
struct code_window {
  std::uint64_t codes;                      // where codes (solid runs, repeat prefixes) start
  std::uint64_t repeats;                    // which of them are repeat prefixes
  std::uint64_t pair_firsts;                // where the digits of each lone byte start
  std::uint64_t stops;                      // strays, and lone digits with no digit to pair with
  unsigned skip_after;                      // how many characters of the next window it takes
  __m512i counts;                           // lane i: how many bytes a code at i gives
  __m512i code_bytes;                       // lane i: the byte of a code at i
  alignas(64) std::uint8_t lone_bytes[64];  // the lone digits' bytes, squeezed together
  // `counts` again, for single lanes; lane 64 stands for no code and is 0.
  alignas(64) std::uint8_t code_count[128];
};

// Bit i set where an odd number of bits 0..i of x are: x's product with
// all ones, carries dropped.
inline std::uint64_t prefix_parity(std::uint64_t x) {
  const __m128i product =
      _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(x)), _mm_set1_epi64x(-1), 0);
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(product));
}

inline void read_window(const unsigned char* chars_at, unsigned skip, code_window& window) {
  const __m512i chars = _mm512_loadu_si512(chars_at);
  const __m512i ahead = _mm512_loadu_si512(chars_at + 64);
  const std::uint64_t taken = ~std::uint64_t{0} << skip;
  const std::uint64_t digits = hex_digits_in(chars);
  const std::uint64_t digits_ahead = hex_digits_in(ahead);
  const std::uint64_t repeats =
      between(chars, REPEAT_BASE + 2, REPEAT_BASE + MAX_REPEATED_RUN) & taken;
  const std::uint64_t whites = between(chars, WHITE_RUN_BASE + 1, WHITE_RUN_BASE + MAX_SOLID_RUN);
  const std::uint64_t blacks = between(chars, BLACK_RUN_BASE + 1, BLACK_RUN_BASE + MAX_SOLID_RUN);
  const std::uint64_t digit_after = digits >> 1 | digits_ahead << 63;
  const std::uint64_t digit_two_after = digits >> 2 | digits_ahead << 62;
  const std::uint64_t stray =
      (~(digits | repeats | whites | blacks) | (repeats & ~(digit_after & digit_two_after))) &
      taken;

  // A repeat prefix takes the two digits after it; the other digits pair up
  // from where each stretch of them starts, which the parity of the digits
  // before gives while every stretch is even. A lone digit in 63 pairs with
  // the first character of the next window, if that is a digit.
  const std::uint64_t lone = digits & taken & ~(repeats << 1 | repeats << 2);
  const std::uint64_t pair_firsts = lone & prefix_parity(lone);
  const std::uint64_t pair_seconds = (lone & ~pair_firsts) >> 1 | digits_ahead << 63;
  window.codes = repeats | ((whites | blacks) & taken);
  window.repeats = repeats;
  window.pair_firsts = pair_firsts;
  window.stops = stray | (pair_firsts & ~pair_seconds);
  // From the parity of all the lone digits, sooner than from the pairs.
  const auto last_pair_first = static_cast<unsigned>((lone >> 63) & (std::popcount(lone) & 1));
  window.skip_after = static_cast<unsigned>(repeats >> 62 & 1) +
                      2 * static_cast<unsigned>(repeats >> 63) + last_pair_first;

  const __m512i nibbles = look_up(NIBBLES, chars);
  const __m512i nibbles_ahead = look_up(NIBBLES, ahead);
  const __m512i next_nibbles = _mm512_permutex2var_epi8(nibbles, load(ONE_ON), nibbles_ahead);
  const __m512i second_next_nibbles =
      _mm512_permutex2var_epi8(nibbles, load(TWO_ON), nibbles_ahead);
  const __m512i pairs = _mm512_or_si512(_mm512_slli_epi16(nibbles, 4), next_nibbles);
  _mm512_store_si512(window.lone_bytes, _mm512_maskz_compress_epi8(pair_firsts, pairs));
  __m512i code_byte = _mm512_or_si512(_mm512_slli_epi16(next_nibbles, 4), second_next_nibbles);
  code_byte = _mm512_mask_mov_epi8(code_byte, whites, _mm512_setzero_si512());
  code_byte = _mm512_mask_mov_epi8(code_byte, blacks, bytes_of(0xFF));
  window.code_bytes = code_byte;
  window.counts = look_up(COUNTS, chars);
  _mm512_store_si512(window.code_count, window.counts);
  window.code_count[64] = 0;
}

// How many bytes the codes and lone bytes at the set bits of `codes` and
// `pair_firsts` give.
inline std::size_t bytes_of_tokens(const code_window& window, std::uint64_t codes,
                                   std::uint64_t pair_firsts) {
  const __m512i sums =
      _mm512_sad_epu8(_mm512_maskz_mov_epi8(codes, window.counts), _mm512_setzero_si512());
  return static_cast<std::size_t>(_mm512_reduce_add_epi64(sums)) +
         static_cast<std::size_t>(std::popcount(pair_firsts));
}

// A window holds at most 32 lone bytes, and runs of at most 20 bytes.
constexpr std::size_t LONE_STORE = 32;
constexpr std::size_t RUN_STORE = 32;
static_assert(LONE_STORE <= DECODE_SLACK && RUN_STORE <= DECODE_SLACK &&
              MAX_SOLID_RUN <= RUN_STORE && MAX_REPEATED_RUN <= RUN_STORE);

struct token_writer {
  std::uint64_t codes;         // codes still to write
  std::uint64_t pair_firsts;   // all the lone bytes' digits
  std::size_t lone_taken = 0;  // lone bytes written
  std::size_t run_bytes = 0;   // and run bytes
};

// Writes the lone bytes before the next code and then its run, each with
// one store of 32 bytes. With no code left, it writes the last lone bytes
// and a run of none.
inline void write_next_code(const code_window& window, token_writer& w, std::uint8_t* to) {
  const auto code_at = static_cast<unsigned>(_tzcnt_u64(w.codes));  // 64 for none
  w.codes = _blsr_u64(w.codes);
  const auto lone_before =
      static_cast<std::size_t>(std::popcount(_bzhi_u64(w.pair_firsts, code_at)));
  std::memcpy(to + w.lone_taken + w.run_bytes, window.lone_bytes + w.lone_taken, LONE_STORE);
  // The run's byte is broadcast from the vector rather than read back from
  // memory just stored, which costs more.
  const __m512i run =
      _mm512_permutexvar_epi8(_mm512_set1_epi8(static_cast<char>(code_at)), window.code_bytes);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + lone_before + w.run_bytes),
                      _mm512_castsi512_si256(run));
  w.run_bytes += window.code_count[code_at];
  w.lone_taken = lone_before;
}

// Writes the bytes of the codes and lone bytes at the set bits of `codes`
// and `pair_firsts` to `to`, which has room for them and 32 bytes more.
// Returns how many bytes they were. Codes go four at a time, whether there
// are that many or not: a window has anything from none to a dozen, and
// steps with nothing to write cost less than a loop's mispredicted exit.
inline std::size_t write_tokens(const code_window& window, std::uint64_t codes,
                                std::uint64_t pair_firsts, std::uint8_t* to) {
  token_writer w{codes, pair_firsts};
  do {
    for (int k = 0; k < 4; ++k)
      write_next_code(window, w, to);
  } while (w.codes != 0);
  std::memcpy(to + w.lone_taken + w.run_bytes, window.lone_bytes + w.lone_taken, LONE_STORE);
  return static_cast<std::size_t>(std::popcount(pair_firsts)) + w.run_bytes;
}

// Room enough for any window with this many codes and lone bytes.
inline std::size_t most_bytes(std::uint64_t codes, std::uint64_t pair_firsts) {
  return MAX_SOLID_RUN * static_cast<std::size_t>(std::popcount(codes)) +
         static_cast<std::size_t>(std::popcount(pair_firsts));
}

// How many windows are read before any is written. Reading them apart from
// writing lets the processor overlap the reading of one window with the
// next, and the writing reads what was stored long enough before.
constexpr int WINDOWS_AHEAD = 8;

// Reads up to WINDOWS_AHEAD windows from `at`, while the characters of two
// windows are ready, up to and with the first that holds a stop. Returns how
// many it read.
inline int read_windows(const unsigned char* at, const unsigned char* end, unsigned skip,
                        code_window* windows) {
  int read = 0;
  while (read < WINDOWS_AHEAD && end - at >= DECODE_LOOKAHEAD) {
    code_window& window = windows[read++];
    read_window(at, skip, window);
    if (window.stops != 0) break;
    skip = window.skip_after;
    at += 64;
  }
  return read;
}

// The family's decode_codes: plain codes, a window at a time, while the characters of two windows
// are ready and the codes fit the row; stops before anything else. The windows follow each other 64
// characters apart, whatever their codes, so reading one waits on nothing from the one before but
// how many characters of it that one took.
const unsigned char* decode_codes_at_once(const unsigned char* next, const unsigned char* end,
                                          std::uint8_t* packed, std::size_t& filled_out,
                                          std::size_t size) {
  std::size_t filled = filled_out;
  unsigned skip = 0;
  const auto stop_at = [&](const unsigned char* at) {
    filled_out = filled;
    return at;
  };
  code_window windows[WINDOWS_AHEAD];
  while (const int read = read_windows(next, end, skip, windows)) {
    for (const code_window* window_at = windows; window_at != windows + read; ++window_at) {
      const code_window& window = *window_at;
      std::uint64_t codes = window.codes;
      std::uint64_t pair_firsts = window.pair_firsts;
      unsigned taken = 64 + window.skip_after;
      if (window.stops != 0) {  // the last window: up to its first stop
        taken = static_cast<unsigned>(std::countr_zero(window.stops));
        codes = _bzhi_u64(codes, taken);
        pair_firsts = _bzhi_u64(pair_firsts, taken);
      }
      // Codes that pass the row's end are left to the caller, to report.
      const std::size_t room = size - filled;
      if (most_bytes(codes, pair_firsts) > room &&
          bytes_of_tokens(window, codes, pair_firsts) > room)
        return stop_at(next + skip);
      filled += write_tokens(window, codes, pair_firsts, packed + filled);
      if (window.stops != 0) return stop_at(next + taken);
      skip = window.skip_after;
      next += 64;
    }
  }
  return stop_at(next + skip);
}
