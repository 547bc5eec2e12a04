// The AVX-512 family's own encoder: all the runs of a block of 64 packed
// bytes are found at once, and their codes written together, with byte
// compresses and permutes: no branch and no loop that depends on the data,
// which is what rows of many short runs (noise, dithering, text) need.
//
// The codes are made one byte to a lane, two characters a lane, and the
// characters squeezed together: a lone byte gives its two digits, a solid run
// its letter, and a repeated run its prefix and first digit, with its second
// digit in the lane of its second byte, which gives nothing else.
//
// Included by kernels/avx512/avx512.cc inside its namespace and target
// region, after the family's vector layer; it includes nothing itself.

alignas(64) inline constexpr byte_vector NEXT_INDEX = make_bytes([](int j) {
  return j < 63 ? j + 1 : 63;
});
// Lane i of a vector before and the one after it side by side picks lane
// i - 1 of the second.
alignas(64) inline constexpr byte_vector ONE_BACK = make_bytes([](int j) {
  return j == 0 ? 63 : 64 + j - 1;
});
// The two characters of lanes 0-31, then of lanes 32-63, in order, from
// vectors of first and of second characters.
alignas(64) inline constexpr std::array<byte_vector, 2> INTERLEAVE = {
    make_bytes([](int j) { return j / 2 + (j % 2 == 1 ? 64 : 0); }),
    make_bytes([](int j) { return 32 + j / 2 + (j % 2 == 1 ? 64 : 0); })};

// A block's bytes and, in the lane where each run starts, its length (but
// for the last run, which may go on into the next block).
struct block_runs {
  __m512i length;
  __m512i value;
};

// The lengths of the runs of the 64 bytes at `block` that start at the set
// bits of `starts`: the starts are squeezed together, each lined up with the
// next, and the next start spread back to the lane of its run's start.
inline block_runs measure_block_runs(const std::uint8_t* block, std::uint64_t starts) {
  const __m512i start = _mm512_maskz_compress_epi8(starts, load(EACH_INDEX));
  const __m512i next =
      _mm512_maskz_expand_epi8(starts, _mm512_permutexvar_epi8(load(NEXT_INDEX), start));
  return {_mm512_sub_epi8(next, load(EACH_INDEX)), _mm512_loadu_si512(block)};
}

// Which of the runs starting at the set bits of `written` are over
// SHORT_RUN bytes, the longest that write_run_codes writes.
inline std::uint64_t long_runs(const block_runs& runs, std::uint64_t written) {
  return _cvtmask64_u64(_mm512_mask_cmpgt_epu8_mask(written, runs.length, bytes_of(SHORT_RUN)));
}

// Writes the codes of the runs starting at the set bits of `written`, all
// short, out of those starting at the set bits of `starts`, and returns the
// cursor after them. Writes up to 64 bytes past the codes.
inline unsigned char* write_run_codes(unsigned char* cursor, const block_runs& runs,
                                      std::uint64_t written, std::uint64_t starts) {
  const __m512i length = runs.length;
  const __m512i value = runs.value;
  const __m512i digit_of =
      _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(hex_digits)));
  const __m512i nibble = bytes_of(0x0F);
  const __m512i first_digit =
      _mm512_shuffle_epi8(digit_of, _mm512_and_si512(_mm512_srli_epi16(value, 4), nibble));
  const __m512i second_digit = _mm512_shuffle_epi8(digit_of, _mm512_and_si512(value, nibble));

  // 0x00 and 0xFF are the bytes that are at most 1 once 1 is added; their
  // letters are 'f' + n and 'F' + n, and 'f' - 'F' is 0x20, a bit of 0xFF.
  static_assert(WHITE_RUN_BASE - BLACK_RUN_BASE == 0x20);
  const std::uint64_t solid =
      _cvtmask64_u64(_mm512_cmple_epu8_mask(_mm512_add_epi8(value, bytes_of(1)), bytes_of(1)));
  const std::uint64_t single = starts & (starts >> 1);
  const std::uint64_t lone = written & ~solid & single;
  const std::uint64_t repeated = written & ~solid & ~single;
  const __m512i letter = _mm512_sub_epi8(_mm512_add_epi8(length, bytes_of(WHITE_RUN_BASE)),
                                         _mm512_and_si512(value, bytes_of(0x20)));

  // Characters that are not written stay 0 and are squeezed out.
  __m512i first = _mm512_maskz_mov_epi8(lone, first_digit);
  first = _mm512_mask_mov_epi8(first, written & solid, letter);
  first = _mm512_mask_add_epi8(first, repeated, length, bytes_of(REPEAT_BASE));
  first = _mm512_mask_mov_epi8(first, repeated << 1, second_digit);
  const __m512i second =
      _mm512_mask_mov_epi8(_mm512_maskz_mov_epi8(lone, second_digit), repeated, first_digit);
  for (const byte_vector& half : INTERLEAVE) {
    const __m512i characters = _mm512_permutex2var_epi8(first, load(half), second);
    const __mmask64 kept = _mm512_test_epi8_mask(characters, characters);
    _mm512_storeu_si512(cursor, _mm512_maskz_compress_epi8(kept, characters));
    cursor += std::popcount(_cvtmask64_u64(kept));
  }
  return cursor;
}

// A block of a packed row in bytes[1..BLOCK], after the byte before it, and
// which of its bytes repeat the byte before them.
struct packed_block {
  std::uint8_t bytes[BLOCK_BUFFER];
  block_masks masks;  // not_lone is not looked for
};

// Takes the block's 64 bytes as loaded, `current`.
ATKRASTER_ALWAYS_INLINE void load_packed_block(packed_block& block, __m512i current,
                                               std::uint8_t byte_before) {
  block.bytes[0] = byte_before;
  _mm512_storeu_si512(block.bytes + 1, current);
  const __m512i before = _mm512_permutex2var_epi8(bytes_of(byte_before), load(ONE_BACK), current);
  const std::uint64_t repeats = _cvtmask64_u64(_mm512_cmpeq_epi8_mask(current, before));
  // The last byte from registers: reading it back from the store just made
  // would wait for the store to finish.
  block.masks = {
      repeats, 0,
      static_cast<std::uint8_t>(_mm_extract_epi8(_mm512_extracti32x4_epi32(current, 3), 15))};
}

// As load_packed_block; a white block inside white space is only noted as
// one run going on.
ATKRASTER_ALWAYS_INLINE void prepare_packed_block(packed_block& block, const unsigned char* packed,
                                                  std::uint8_t byte_before) {
  const __m512i current = _mm512_loadu_si512(packed);
  if (byte_before == 0 && _mm512_test_epi8_mask(current, current) == 0) {
    block.masks = {~std::uint64_t{0}, ~std::uint64_t{0}, 0};
    return;
  }
  load_packed_block(block, current, byte_before);
}

// Writes the codes of the runs starting at the set bits of `written`, some
// too long for the vector writer: those one by one between the others. Out
// of line, as it is rare, and the common path runs faster without it.
ATKRASTER_NEVER_INLINE inline unsigned char* write_runs_long_and_short(
    output_stream& out, unsigned char* cursor, const packed_block& block, const block_runs& found,
    std::uint64_t written, std::uint64_t longs, std::uint64_t bounds) {
  std::uint64_t rest = written;
  for (; longs != 0; longs &= longs - 1) {
    const auto at = static_cast<std::uint32_t>(std::countr_zero(longs));
    cursor = write_run_codes(cursor, found, rest & ((std::uint64_t{1} << at) - 1), bounds);
    const auto length = static_cast<std::uint32_t>(std::countr_zero(bounds >> at >> 1)) + 1;
    rest &= ~std::uint64_t{0} << at << 1;
    const std::uint8_t byte = block.bytes[1 + at];
    if (is_solid(byte)) {
      // Under 64 bytes: up to three full letters, stored as four, and the
      // last letter over the fourth.
      static_assert((BLOCK - 2) / MAX_SOLID_RUN < 4, "a run inside a block is under 64 bytes");
      const char one = byte == 0x00 ? WHITE_RUN_BASE + 1 : BLACK_RUN_BASE + 1;
      std::memset(cursor, one + MAX_SOLID_RUN - 1, 4);
      const std::uint32_t full = (length - 1) / MAX_SOLID_RUN;
      cursor[full] = static_cast<unsigned char>(one + (length - 1) % MAX_SOLID_RUN);
      cursor += full + 1;
      continue;
    }
    commit_output(out, cursor);
    write_run(out, byte, length);
    cursor = reserve_block_room(out);
  }
  return write_run_codes(cursor, found, rest, bounds);
}

// Writes the codes of the runs in bytes [first, BLOCK) of a block, finding
// them all at once: the open run is closed at the first start (taking in the
// bytes before it), the runs between are written together, and the last run
// stays open.
ATKRASTER_ALWAYS_INLINE void write_block_runs(output_stream& out, run_state& run,
                                              const packed_block& block, std::uint32_t first) {
  const std::uint64_t starts = ~block.masks.repeats & (~std::uint64_t{0} << first);
  if (starts == 0) {
    run.count += static_cast<std::int32_t>(BLOCK - first);
    return;
  }
  const std::uint64_t continues = ~(starts >> first) & 1;
  // A run begins at `first`: the open run's end, if that goes on into it.
  const std::uint64_t bounds = starts | (std::uint64_t{1} << first);
  const auto last_start = static_cast<std::uint32_t>(63 - std::countl_zero(bounds));
  // All but the open run's end and the last run, which stays open.
  const std::uint64_t written = bounds & ~(std::uint64_t{1} << last_start) & ~(continues << first);
  const block_runs found = measure_block_runs(block.bytes + 1, bounds);

  const auto first_end = static_cast<std::uint32_t>(
      std::countr_zero((bounds >> first >> 1) | (std::uint64_t{1} << 63)) + 1);
  run.count += static_cast<std::int32_t>(continues * first_end);
  unsigned char* cursor = close_run(out, reserve_block_room(out), run);
  if (const std::uint64_t longs = long_runs(found, written); longs == 0) {
    cursor = write_run_codes(cursor, found, written, bounds);
  } else {
    cursor = write_runs_long_and_short(out, cursor, block, found, written, longs, bounds);
  }
  run = {static_cast<std::int32_t>(BLOCK - last_start), block.bytes[1 + last_start]};
  commit_output(out, cursor);
}

// How many blocks are loaded before the first of them is written.
constexpr std::size_t PACKED_BLOCKS_AHEAD = 4;

// The family's scan_packed_row. The row's last bytes, short of a block, are
// the end of the block that ends with them: with the true bytes before them,
// or, in a row shorter than a block, zeros, which an open run of 0x00 would
// take in; the run state starts empty either way.
run_state scan_packed_row_at_once(output_stream& out, const unsigned char* packed,
                                  std::size_t bytes) {
  run_state run;
  packed_block blocks[PACKED_BLOCKS_AHEAD];
  scan_whole_blocks(packed, bytes / BLOCK, blocks, prepare_packed_block,
                    [&](const packed_block& block) { write_block_runs(out, run, block, 0); });
  if (const auto rest = static_cast<std::uint32_t>(bytes % BLOCK); rest != 0) {
    alignas(64) std::uint8_t padded[BLOCK] = {};
    if (bytes < BLOCK) std::memcpy(padded + BLOCK - rest, packed, rest);
    load_packed_block(blocks[0],
                      _mm512_loadu_si512(bytes < BLOCK ? padded : packed + bytes - BLOCK), 0);
    write_block_runs(out, run, blocks[0], BLOCK - rest);
  }
  return run;
}
