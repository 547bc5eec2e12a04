// Going through a packed row's whole blocks a batch at a time, for every
// block scanner: each block of a batch is prepared (loaded, its runs found),
// then each is written. The stores of preparing have landed by the time
// writing reads them back, and the processor overlaps one block's loading
// with another's writing.
//
// Included by a family's file inside its own namespace and target region,
// after kernels/generic/prerequisites.h; it includes nothing itself.

// Prepares and writes `whole_blocks` blocks from `packed`, AHEAD at a time: prepare(block, bytes,
// byte_before), then write(block). A block type keeps its last byte in masks.last_byte, the next
// block's byte before. Returns the last block's last byte (0 for none).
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
