// Scanning a packed row a block of BLOCK bytes at a time, written once for
// every family, and what the AVX-512 family's own scanner shares with it:
// writing codes straight into the output buffer and going through blocks in
// batches. A family adds to its vector layer
//
//   last_lane(v)       the byte in lane WIDTH - 1
//   hex(v, digits)     the 2 * WIDTH hex digits of the WIDTH bytes of v
//
// Included by a family's file inside its own namespace and target region,
// after kernels/generic/prerequisites.h; it includes nothing itself.

// Output for a block goes through a cursor into room reserved in the
// stream's buffer: a block writes at most 3 characters for each of its up to
// BLOCK + 1 codes, and a copy may store up to 64 characters past them.
constexpr std::size_t BLOCK_ROOM = 3 * (BLOCK + 1) + 64;

inline unsigned char* reserve_block_room(output_stream& out) {
  return output_room(out, BLOCK_ROOM);
}

// Writes the open run's code at the cursor (nothing while no run is open) and
// returns where the cursor goes on.
inline unsigned char* close_run(output_stream& out, unsigned char* cursor, const run_state& run) {
  const auto count = static_cast<std::uint32_t>(run.count);
  if (count > SHORT_RUN) {  // long runs are rare: let write_run take the stream
    commit_output(out, cursor);
    write_run(out, run.byte, count);
    return reserve_block_room(out);
  }
  const run_code& code = short_run_code(run.byte, count);
  std::memcpy(cursor, &code, sizeof code);
  return cursor + code.length;
}

// Prepares and writes `whole_blocks` blocks from `packed`, AHEAD at a time:
// prepare(block, bytes, byte_before) for each block of a batch, then
// write(block) for each. The stores of preparing have landed by the time
// writing reads them back, and the processor overlaps one block's loading
// with another's writing. A block keeps its last byte in masks.last_byte,
// the next block's byte before. Returns the last block's last byte (0 for
// none).
template <class Block, std::size_t AHEAD, class Prepare, class Write>
ATKRASTER_ALWAYS_INLINE std::uint8_t scan_whole_blocks(const unsigned char* packed,
                                                       std::size_t whole_blocks,
                                                       Block (&blocks)[AHEAD], Prepare prepare,
                                                       Write write) {
  std::uint8_t byte_before = 0;
  for (std::size_t first = 0; first < whole_blocks; first += AHEAD) {
    const std::size_t ready = std::min(AHEAD, whole_blocks - first);
    for (std::size_t b = 0; b < ready; ++b) {
      prepare(blocks[b], packed + BLOCK * (first + b), byte_before);
      byte_before = blocks[b].masks.last_byte;
    }
    for (std::size_t b = 0; b < ready; ++b)
      write(blocks[b]);
  }
  return byte_before;
}

// The masks of the block in bytes[1..BLOCK], read from memory.
template <class F>
ATKRASTER_ALWAYS_INLINE block_masks find_runs(const std::uint8_t* bytes) {
  const auto at = [&](std::size_t k) { return bytes + F::WIDTH * k; };
  return block_masks_of(
      lanes_of<F>(
          [&](std::size_t k) { return repeat_lanes<F>(F::load(at(k) + 1), F::load(at(k))); }),
      lanes_of<F>([&](std::size_t k) { return solid_lanes<F>(F::load(at(k) + 1)); }), bytes[BLOCK]);
}

// Stores the block at `packed` in bytes[1..BLOCK] and finds its runs,
// comparing in registers: reading back what was just stored in pieces would
// stall.
template <class F>
ATKRASTER_ALWAYS_INLINE block_masks load_block(const unsigned char* packed, std::uint8_t* bytes) {
  constexpr std::size_t PARTS = BLOCK / F::WIDTH;
  typename F::vec part[PARTS];
  for (std::size_t k = 0; k < PARTS; ++k) {
    part[k] = F::load(packed + F::WIDTH * k);
    F::store(bytes + 1 + F::WIDTH * k, part[k]);
  }
  const auto repeats = [&](std::size_t k) {
    const auto previous = k == 0 ? F::splat(bytes[0]) : part[k - 1];
    return repeat_lanes<F>(part[k], F::before(part[k], previous));
  };
  return block_masks_of(lanes_of<F>(repeats),
                        lanes_of<F>([&](std::size_t k) { return solid_lanes<F>(part[k]); }),
                        F::last_lane(part[PARTS - 1]));
}

template <class F>
ATKRASTER_ALWAYS_INLINE bool all_white(const unsigned char* packed) {
  auto any = F::load(packed);
  for (std::size_t k = F::WIDTH; k < BLOCK; k += F::WIDTH)
    any = F::or_(any, F::load(packed + k));
  return F::lanes(F::eq(any, F::splat(0))) == ALL_LANES<F>;
}

// The two hex digits of each of `count` bytes, a vector at a time: 2 * count
// characters rounded up to 2 * WIDTH.
template <class F>
ATKRASTER_ALWAYS_INLINE void write_hex(const std::uint8_t* bytes, std::size_t count, char* digits) {
  for (std::size_t k = 0; k < count; k += F::WIDTH)
    F::hex(F::load(bytes + k), digits + 2 * k);
}

// A block ready to scan: its bytes after the byte before it, which bytes
// repeat or are lone, and the hex digits of all of them.
struct prepared_block {
  std::uint8_t bytes[BLOCK_BUFFER];
  block_masks masks;
  char digits[2 * BLOCK + 64];  // a stretch's digits are copied 64 characters at a time
};

template <class F>
ATKRASTER_ALWAYS_INLINE void prepare_block(prepared_block& block, const unsigned char* packed,
                                           std::uint8_t byte_before) {
  block.bytes[0] = byte_before;
  if (byte_before == 0 && all_white<F>(packed)) {
    // White space inside white space: one run going on, which reads neither
    // the block's bytes nor digits.
    block.masks = {~std::uint64_t{0}, ~std::uint64_t{0}, 0};
    return;
  }
  block.masks = load_block<F>(packed, block.bytes);
  // Digits are only read for lone bytes; without any, what is copied is
  // never counted.
  if (~block.masks.not_lone != 0) write_hex<F>(block.bytes + 1, BLOCK, block.digits);
}

// The row's last, shorter block of `count` bytes.
template <class F>
ATKRASTER_ALWAYS_INLINE void prepare_short_block(prepared_block& block, const unsigned char* packed,
                                                 std::uint32_t count, std::uint8_t byte_before) {
  block.bytes[0] = byte_before;
  std::memcpy(block.bytes + 1, packed, count);
  block.masks = find_runs<F>(block.bytes);
  write_hex<F>(block.bytes + 1, count, block.digits);
}

// Copies 64 digits.
template <class F>
ATKRASTER_ALWAYS_INLINE void copy_digits(unsigned char* to, const unsigned char* digits) {
  copy_wide<F>(to, digits);
  copy_wide<F>(to + WIDE_MOVE, digits + WIDE_MOVE);
}

// Scans a prepared block of `count` bytes (1 to BLOCK). A byte that is not
// 0x00 or 0xFF and differs from both neighbours is a run of one: lone,
// written as its two hex digits. Between the starts of two other runs there
// are only lone bytes, so the loop goes from one such start to the next,
// copying the digits of the lone bytes between in one go, with no branch that
// depends on the data. The block's last byte never counts as lone, as the
// next block may repeat it.
template <class F>
ATKRASTER_ALWAYS_INLINE void scan_block(output_stream& out, run_state& run,
                                        const prepared_block& block, std::uint32_t count) {
  const std::uint64_t in_block =
      count == BLOCK ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
  const std::uint64_t repeats = block.masks.repeats & in_block;
  const std::uint64_t starts = ~repeats & in_block;
  const std::uint64_t lone = starts & ~(block.masks.not_lone | (std::uint64_t{1} << (count - 1)));
  // Where each run ends: at the next start, or at the block's end.
  const std::uint64_t stops = starts | ~in_block;

  // The open run goes on through the block's first repeats.
  const std::uint32_t done_at_start =
      stops == 0 ? count : static_cast<std::uint32_t>(std::countr_zero(stops));
  run.count += static_cast<std::int32_t>(done_at_start);
  // A lone byte at 32 is taken as a run of one, whose code is the same two
  // digits: no stretch of lone bytes between heads is then over 32 bytes.
  std::uint64_t heads = (starts & ~lone) | (lone & (std::uint64_t{1} << 32));
  if (heads == 0) return;
  std::size_t done = done_at_start;
  unsigned char* cursor = reserve_block_room(out);
  for (; heads != 0; heads &= heads - 1) {
    const auto head = static_cast<std::size_t>(std::countr_zero(heads));
    cursor = close_run(out, cursor, run);
    // The digits of the lone bytes before the head, at most 32 of them.
    const auto* digits = reinterpret_cast<const unsigned char*>(block.digits) + 2 * done;
    copy_digits<F>(cursor, digits);
    cursor += 2 * (head - done);
    // The run goes to the next stop; past a whole block's last there is
    // none, and countr_zero gives 64.
    done = static_cast<std::size_t>(std::countr_zero(stops & (~std::uint64_t{1} << head)));
    run = {static_cast<std::int32_t>(done - head), block.bytes[1 + head]};
  }
  commit_output(out, cursor);
}

// Copying digits just written would wait for the stores to finish; eight
// blocks later they have.
constexpr std::size_t BLOCKS_AHEAD = 8;

// Scans the first `bytes` bytes of a packed row: the kernel set's
// scan_packed_row.
template <class F>
run_state scan_packed_row(output_stream& out, const unsigned char* packed, std::size_t bytes) {
  run_state run;
  prepared_block blocks[BLOCKS_AHEAD];
  const std::uint8_t byte_before = scan_whole_blocks(
      packed, bytes / BLOCK, blocks,
      [](prepared_block& block, const unsigned char* at, std::uint8_t before) {
        prepare_block<F>(block, at, before);
      },
      [&](const prepared_block& block) { scan_block<F>(out, run, block, BLOCK); });
  if (const auto rest = static_cast<std::uint32_t>(bytes % BLOCK); rest != 0) {
    prepare_short_block<F>(blocks[0], packed + (bytes - rest), rest, byte_before);
    scan_block<F>(out, run, blocks[0], rest);
  }
  return run;
}
