// Scanning a row a block of BLOCK packed bytes at a time, written once for
// every family. A family adds to its vector layer
//
//   pack(pixels)            WIDTH mirrored bytes from 8 * WIDTH pixels
//   last_lane(v)            the byte in lane WIDTH - 1
//   hex(v, digits)          the 2 * WIDTH hex digits of WIDTH mirrored bytes
//   hex_packed(v, digits)   the same of bytes as packed, unless the family
//                           has WRITES_RUN_CODES
//   all_white(pixels)       whether 8 * BLOCK pixels are all 0
//   WRITES_RUN_CODES        false, or true for a family that finds all the
//                           runs of a block at once and writes their codes
//                           together: then also its own pack_block (which
//                           need find only the repeats) and load_block
//                           (the same from packed bytes), measure_block_runs,
//                           long_runs and write_run_codes
//
// Bytes packed from pixels are mirrored (see pixel_packing.h), and so are
// those of raw rows for a family that writes run codes itself, which works
// on mirrored bytes; other families scan raw rows' bytes as they are. Runs
// are found alike either way, and an open run keeps its byte mirrored.
//
// Included by a family's file inside its own namespace and target region,
// after kernels/generic/prerequisites.h; it includes nothing itself.

// The run open while a row is scanned, its byte mirrored.
struct open_run {
  std::uint32_t count = 0;
  std::uint8_t mirrored = 0;
};

// Packs 8 * count pixels into `count` mirrored bytes, first byte first.
inline void pack_bytes(const unsigned char* pixels, std::size_t count, std::uint8_t* packed) {
  for (std::size_t k = 0; k < count; ++k)
    packed[k] = mirrored_pack8(pixels + 8 * k);
}

// The masks of the block in bytes[1..BLOCK], read from memory.
template <class F>
ATKRASTER_ALWAYS_INLINE block_masks find_runs(const std::uint8_t* bytes) {
  block_masks masks{0, 0, bytes[BLOCK]};
  for (std::size_t k = 0; k < BLOCK; k += F::WIDTH) {
    const block_masks part =
        compare_neighbours<F>(F::load(bytes + 1 + k), F::load(bytes + k), F::load(bytes + 2 + k));
    masks.repeats |= part.repeats << k;
    masks.not_lone |= part.not_lone << k;
  }
  return masks;
}

// Stores a block's bytes, given as vectors, in bytes[1..BLOCK] and
// finds its runs, comparing in registers: reading back what was just stored
// in pieces would stall.
template <class F>
ATKRASTER_ALWAYS_INLINE block_masks block_of_parts(const typename F::vec* part,
                                                   std::uint8_t* bytes) {
  constexpr std::size_t PARTS = BLOCK / F::WIDTH;
  for (std::size_t k = 0; k < PARTS; ++k)
    F::store(bytes + 1 + F::WIDTH * k, part[k]);
  block_masks masks{0, 0, F::last_lane(part[PARTS - 1])};
  for (std::size_t k = 0; k < PARTS; ++k) {
    const auto previous = k == 0 ? F::splat(bytes[0]) : part[k - 1];
    const auto next = k == PARTS - 1 ? F::splat(0) : part[k + 1];
    const block_masks piece =
        compare_neighbours<F>(part[k], F::before(part[k], previous), F::after(part[k], next));
    masks.repeats |= piece.repeats << (F::WIDTH * k);
    masks.not_lone |= piece.not_lone << (F::WIDTH * k);
  }
  return masks;
}

// Where a row's blocks come from: a row of pixels, one byte each, which is
// packed, or a raw row of packed bytes. STEP is how many of its bytes make
// one packed byte, and MIRRORED whether a block holds its bytes mirrored.
template <class F>
struct pixel_source {
  static constexpr std::size_t STEP = 8;
  static constexpr bool MIRRORED = true;
  static bool all_white(const unsigned char* pixels) { return F::all_white(pixels); }
  static block_masks whole_block(const unsigned char* pixels, std::uint8_t* bytes) {
    if constexpr (F::WRITES_RUN_CODES) {
      return F::pack_block(pixels, bytes);
    } else {
      typename F::vec part[BLOCK / F::WIDTH];
      for (std::size_t k = 0; k < BLOCK / F::WIDTH; ++k)
        part[k] = F::pack(pixels + 8 * F::WIDTH * k);
      return block_of_parts<F>(part, bytes);
    }
  }
  static void some_bytes(const unsigned char* pixels, std::size_t count, std::uint8_t* bytes) {
    pack_bytes(pixels, count, bytes);
  }
};

template <class F>
struct packed_source {
  static constexpr std::size_t STEP = 1;
  static constexpr bool MIRRORED = F::WRITES_RUN_CODES;
  static bool all_white(const unsigned char* packed) {
    auto any = F::load(packed);
    for (std::size_t k = F::WIDTH; k < BLOCK; k += F::WIDTH)
      any = F::or_(any, F::load(packed + k));
    return F::lanes(F::eq(any, F::splat(0))) == ALL_LANES<F>;
  }
  static block_masks whole_block(const unsigned char* packed, std::uint8_t* bytes) {
    if constexpr (F::WRITES_RUN_CODES) {
      return F::load_block(packed, bytes);
    } else {
      typename F::vec part[BLOCK / F::WIDTH];
      for (std::size_t k = 0; k < BLOCK / F::WIDTH; ++k)
        part[k] = F::load(packed + F::WIDTH * k);
      return block_of_parts<F>(part, bytes);
    }
  }
  // MIRRORED_TO_BYTE mirrors either way.
  static void some_bytes(const unsigned char* packed, std::size_t count, std::uint8_t* bytes) {
    for (std::size_t k = 0; k < count; ++k)
      bytes[k] = MIRRORED ? MIRRORED_TO_BYTE[packed[k]] : packed[k];
  }
};

// The two hex digits of each of `count` bytes of a block from source S, a
// vector at a time: 2 * count characters rounded up to 2 * WIDTH.
template <class F, class S>
ATKRASTER_ALWAYS_INLINE void write_hex(const std::uint8_t* bytes, std::size_t count, char* digits) {
  for (std::size_t k = 0; k < count; k += F::WIDTH) {
    if constexpr (S::MIRRORED) {
      F::hex(F::load(bytes + k), digits + 2 * k);
    } else {
      F::hex_packed(F::load(bytes + k), digits + 2 * k);
    }
  }
}

// Output for a block goes through a cursor into room reserved in the
// stream's buffer: a block writes at most 3 characters for each of its up to
// BLOCK + 1 codes, and a copy may store up to 64 characters past them.
constexpr std::size_t BLOCK_ROOM = 3 * (BLOCK + 1) + 64;

inline unsigned char* reserve_block_room(output_stream& out) {
  return output_room(out, BLOCK_ROOM);
}

// Writes the open run's code at the cursor (nothing while no run is open) and
// returns where the cursor goes on.
inline unsigned char* close_run(output_stream& out, unsigned char* cursor,
                                const run_code_table& codes, const open_run& run) {
  if (run.count > SHORT_RUN) {  // long runs are rare: let write_run take the stream
    out.used = static_cast<std::size_t>(cursor - out.buffer);
    write_run(out, MIRRORED_TO_BYTE[run.mirrored], run.count);
    return reserve_block_room(out);
  }
  const run_code& code = codes[run.mirrored * (SHORT_RUN + 1) + run.count];
  std::memcpy(cursor, &code, sizeof code);
  return cursor + code.length;
}

// A block packed and ready to scan: its bytes after the byte before it,
// which bytes repeat or are lone, and the hex digits of all of them, unless
// the kernels write the codes of its short runs themselves.
struct prepared_block {
  std::uint8_t bytes[BLOCK_BUFFER];
  block_masks masks;
  char digits[2 * BLOCK + 128];  // lone stretches are copied 64 characters at a time
};

template <class F, class S>
ATKRASTER_ALWAYS_INLINE void prepare_block(prepared_block& block, const unsigned char* source,
                                           std::uint8_t byte_before) {
  block.bytes[0] = byte_before;
  if (byte_before == 0 && S::all_white(source)) {
    // White space inside white space: one run going on, no digits needed.
    std::memset(block.bytes + 1, 0, BLOCK);
    block.masks = {~std::uint64_t{0}, ~std::uint64_t{0}, 0};
    return;
  }
  block.masks = S::whole_block(source, block.bytes);
  if constexpr (F::WRITES_RUN_CODES) return;  // its codes are made without them
  // Digits are only read for lone bytes; without any, what is copied is
  // never counted.
  if (~block.masks.not_lone != 0) write_hex<F, S>(block.bytes + 1, BLOCK, block.digits);
}

// The row's last, shorter block of `count` bytes. Where the row has a whole
// block's worth of bytes, the block that ends with these is packed with the
// vector code and only its tail kept.
template <class F, class S>
ATKRASTER_ALWAYS_INLINE void prepare_short_block(prepared_block& block, const unsigned char* row,
                                                 std::size_t bytes, std::uint32_t count,
                                                 std::uint8_t byte_before) {
  block.bytes[0] = byte_before;
  if (bytes >= BLOCK) {
    std::uint8_t window[BLOCK_BUFFER] = {};
    S::whole_block(row + S::STEP * (bytes - BLOCK), window);
    std::memcpy(block.bytes + 1, window + 1 + BLOCK - count, count);
  } else {
    S::some_bytes(row + S::STEP * (bytes - count), count, block.bytes + 1);
  }
  block.masks = find_runs<F>(block.bytes);
  write_hex<F, S>(block.bytes + 1, count, block.digits);
}

// Scans a prepared block of `count` bytes (1 to BLOCK). A byte that is not
// 0x00 or 0xFF and differs from both neighbours is a run of one: lone,
// written as its two hex digits. Between the starts of two other runs there
// are only lone bytes, so the loop goes from one such start to the next,
// copying the digits of the lone bytes between in one go, with no branch that
// depends on the data. The block's last byte never counts as lone, as the
// next block may repeat it.
template <class S>
ATKRASTER_ALWAYS_INLINE void scan_block(output_stream& out, const run_code_table& codes,
                                        open_run& run, const prepared_block& block,
                                        std::uint32_t count) {
  const std::uint64_t in_block =
      count == BLOCK ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
  const std::uint64_t repeats = block.masks.repeats & in_block;
  const std::uint64_t starts = ~repeats & in_block;
  const std::uint64_t lone = starts & ~(block.masks.not_lone | (std::uint64_t{1} << (count - 1)));
  // Where each run ends: at the next start, or at the block's end.
  const std::uint64_t stops = starts | ~in_block;

  // The open run goes on through the block's first repeats.
  const std::uint32_t done_at_start =
      stops == 0 ? count : static_cast<std::uint32_t>(__builtin_ctzll(stops));
  run.count += done_at_start;
  std::uint64_t heads = starts & ~lone;
  if (heads == 0) return;
  std::uint32_t done = done_at_start;
  unsigned char* cursor = reserve_block_room(out);
  for (; heads != 0; heads &= heads - 1) {
    const auto head = static_cast<std::uint32_t>(__builtin_ctzll(heads));
    cursor = close_run(out, cursor, codes, run);
    // The digits of the lone bytes before the head: 64 characters first, in
    // 32-byte pieces (one 64-byte store would mostly straddle two cache
    // lines), and 64 more for the long stretches of noise.
    const char* digits = block.digits + 2 * done;
    std::memcpy(cursor, digits, 32);
    std::memcpy(cursor + 32, digits + 32, 32);
    if (head - done > 32) {
      std::memcpy(cursor + 64, digits + 64, 32);
      std::memcpy(cursor + 96, digits + 96, 32);
    }
    cursor += 2 * (head - done);
    // The stop past the last byte is bit 64 - head - 1 of what follows head.
    const std::uint64_t after_head = (stops >> head >> 1) | (std::uint64_t{1} << (63 - head));
    const auto length = static_cast<std::uint32_t>(__builtin_ctzll(after_head)) + 1;
    const std::uint8_t byte = block.bytes[1 + head];
    run = {length, S::MIRRORED ? byte : MIRRORED_TO_BYTE[byte]};
    done = head + length;
  }
  out.used = static_cast<std::size_t>(cursor - out.buffer);
}

// Writes the codes of the runs starting at the set bits of `written`, some
// too long for the vector writer: those one by one between the others. Out
// of line, as it is rare, and the common path runs faster without it.
template <class F>
ATKRASTER_NEVER_INLINE unsigned char* write_runs_long_and_short(
    output_stream& out, unsigned char* cursor, const prepared_block& block,
    const typename F::block_runs& found, std::uint64_t written, std::uint64_t longs,
    std::uint64_t bounds) {
  std::uint64_t rest = written;
  for (; longs != 0; longs &= longs - 1) {
    const auto at = static_cast<std::uint32_t>(__builtin_ctzll(longs));
    cursor = F::write_run_codes(cursor, found, rest & ((std::uint64_t{1} << at) - 1), bounds);
    const auto length = static_cast<std::uint32_t>(__builtin_ctzll(bounds >> at >> 1)) + 1;
    rest &= ~std::uint64_t{0} << at << 1;
    const std::uint8_t byte = MIRRORED_TO_BYTE[block.bytes[1 + at]];
    if (byte == 0x00 || byte == 0xFF) {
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
    out.used = static_cast<std::size_t>(cursor - out.buffer);
    write_run(out, byte, length);
    cursor = reserve_block_room(out);
  }
  return F::write_run_codes(cursor, found, rest, bounds);
}

// Writes the codes of the runs in bytes [first, BLOCK) of a packed block,
// finding them all at once: the open run is closed at the first start
// (taking in the bytes before it), the runs between are written together,
// and the last run stays open.
template <class F>
ATKRASTER_ALWAYS_INLINE void write_block_runs(output_stream& out, const run_code_table& codes,
                                              open_run& run, const prepared_block& block,
                                              std::uint32_t first) {
  const std::uint64_t starts = ~block.masks.repeats & (~std::uint64_t{0} << first);
  if (starts == 0) {
    run.count += BLOCK - first;
    return;
  }
  const std::uint64_t continues = ~(starts >> first) & 1;
  // A run begins at `first`: the open run's end, if that goes on into it.
  const std::uint64_t bounds = starts | (std::uint64_t{1} << first);
  const auto last_start = static_cast<std::uint32_t>(63 - __builtin_clzll(bounds));
  // All but the open run's end and the last run, which stays open.
  const std::uint64_t written = bounds & ~(std::uint64_t{1} << last_start) & ~(continues << first);
  const auto found = F::measure_block_runs(block.bytes + 1, bounds);

  const auto first_end = static_cast<std::uint32_t>(
      __builtin_ctzll((bounds >> first >> 1) | (std::uint64_t{1} << 63)) + 1);
  run.count += static_cast<std::uint32_t>(continues) * first_end;
  unsigned char* cursor = close_run(out, reserve_block_room(out), codes, run);
  if (const std::uint64_t longs = F::long_runs(found, written); longs == 0) {
    cursor = F::write_run_codes(cursor, found, written, bounds);
  } else {
    cursor = write_runs_long_and_short<F>(out, cursor, block, found, written, longs, bounds);
  }
  run = {static_cast<std::uint32_t>(BLOCK) - last_start, block.bytes[1 + last_start]};
  out.used = static_cast<std::size_t>(cursor - out.buffer);
}

inline run_state left_open(const open_run& run) {
  run_state state;
  state.count = static_cast<std::int32_t>(run.count);
  state.byte = MIRRORED_TO_BYTE[run.mirrored];
  return state;
}

// Blocks are prepared a few at a time and then scanned: copying digits just
// written would wait for the stores to finish, and by the time a block is
// scanned they have. Without digits to copy, fewer at a time measure faster.
template <class F>
constexpr std::size_t BLOCKS_AHEAD = F::WRITES_RUN_CODES ? 4 : 8;

// Scans the first `bytes` packed bytes of a row, from source S.
template <class F, class S>
ATKRASTER_ALWAYS_INLINE run_state scan_full_bytes(output_stream& out, const unsigned char* row,
                                                  std::size_t bytes) {
  const run_code_table& codes = SHORT_RUN_CODES;
  open_run run;
  constexpr std::size_t ahead = BLOCKS_AHEAD<F>;
  prepared_block blocks[ahead];
  std::uint8_t byte_before = 0;
  const std::size_t whole_blocks = bytes / BLOCK;
  for (std::size_t first = 0; first < whole_blocks; first += ahead) {
    const std::size_t ready = std::min(ahead, whole_blocks - first);
    for (std::size_t b = 0; b < ready; ++b) {
      prepare_block<F, S>(blocks[b], row + S::STEP * BLOCK * (first + b), byte_before);
      byte_before = blocks[b].masks.last_byte;
    }
    for (std::size_t b = 0; b < ready; ++b) {
      if constexpr (F::WRITES_RUN_CODES) {
        write_block_runs<F>(out, codes, run, blocks[b], 0);
      } else {
        scan_block<S>(out, codes, run, blocks[b], BLOCK);
      }
    }
  }
  if (const auto rest = static_cast<std::uint32_t>(bytes % BLOCK); rest != 0) {
    if constexpr (F::WRITES_RUN_CODES) {
      // The block that ends with the rest, packed whole, has the rest's runs
      // at its end, with the true byte before them.
      if (bytes >= BLOCK) {
        blocks[0].bytes[0] = 0;
        blocks[0].masks = S::whole_block(row + S::STEP * (bytes - BLOCK), blocks[0].bytes);
        write_block_runs<F>(out, codes, run, blocks[0], BLOCK - rest);
        return left_open(run);
      }
    }
    prepare_short_block<F, S>(blocks[0], row, bytes, rest, byte_before);
    scan_block<S>(out, codes, run, blocks[0], rest);
  }
  return left_open(run);
}
