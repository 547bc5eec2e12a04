// Not built: compiled to assembly for llvm-mca, which estimates the cycles a
// processor model spends on the fixed work of one 64-byte block when
// encoding, for families no machine here can time (docs/performance.md has
// the commands). FAMILY_FILE names a family's file and FAMILY its vector
// layer; with FAMILY=avx512 the block's whole branch-free path is measured.
#include FAMILY_FILE

#define MCA_BEGIN(name) asm volatile("# LLVM-MCA-BEGIN " name ::: "memory")
#define MCA_END() asm volatile("# LLVM-MCA-END" ::: "memory")

#if FAMILY_IS_AVX512
// Finding a block's runs and writing their codes, with no long run.
[[gnu::used]] unsigned char* one_block(packed_block& block, const unsigned char* packed,
                                       unsigned char* cursor) {
  MCA_BEGIN("block");
  load_packed_block(block, _mm512_loadu_si512(packed), 1);
  const std::uint64_t starts = ~block.masks.repeats;
  const block_runs runs = measure_block_runs(block.bytes + 1, starts);
  cursor = write_run_codes(cursor, runs, starts & (starts - 1), starts);
  MCA_END();
  return cursor;
}
#else
// Finding a block's runs and making the digits of its bytes; the codes are
// then written a run at a time.
[[gnu::used]] void one_block(prepared_block& block, const unsigned char* packed) {
  MCA_BEGIN("block");
  block.masks = load_block<FAMILY>(packed, block.bytes);
  write_hex<FAMILY>(block.bytes + 1, BLOCK, block.digits);
  MCA_END();
}
#endif
