// The kernel layer: the hot loops of reading rows, encoding them and decoding
// datastreams, in one set for each processor family. Only the drivers choose
// a set (the best the processor runs) and pass it down; tests and benchmarks
// try each of them. docs/design.md says how a family is added.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/output_stream.h"
#include "format/run_code.h"

struct kernel_set {
  const char* name;

  // Turns the characters of a plain row in chars[0..count) into pixels from
  // pixels[filled] on, a vector of characters at a time, skipping
  // whitespace and taking nothing past the row's last pixel. Returns how
  // many characters it took. It may stop early, leaving the rest to the
  // caller: before a tail shorter than a vector, near the row's end, and at
  // a vector that holds any character but '0', '1' and whitespace.
  std::size_t (*convert_plain)(const unsigned char* chars, std::size_t count, unsigned char* pixels,
                               std::size_t& filled, std::size_t wanted);

  // Packs pixels[0..8 * bytes) into packed[0..bytes), the leftmost pixel in
  // the high bit. `packed` may be `pixels` itself, or apart from it.
  void (*pack)(const unsigned char* pixels, unsigned char* packed, std::size_t bytes);

  // Scans the first `bytes` bytes of a packed row: writes the codes of the
  // runs they close and returns the run left open (none when `bytes` is 0).
  run_state (*scan_packed_row)(output_stream& out, const unsigned char* packed, std::size_t bytes);

  // Decodes row codes from chars[0..), which starts at a code, into
  // packed[filled..size) while they are plain codes (lone bytes, solid
  // runs, repeated bytes, with no whitespace inside) that fit the row and
  // characters up to `end` are ready; stops before anything else. Returns
  // where it stopped. It may store bytes past the new `filled`, up to
  // DECODE_SLACK bytes past the row's end.
  const unsigned char* (*decode_codes)(const unsigned char* chars, const unsigned char* end,
                                       std::uint8_t* packed, std::size_t& filled, std::size_t size);
};

// The bytes a row being decoded needs after its end, for wide stores.
constexpr std::size_t DECODE_SLACK = 32;

// How many characters decode_codes wants ready: it reads a window of 64 with
// the window after it, and leaves fewer to the caller.
constexpr std::ptrdiff_t DECODE_LOOKAHEAD = 128;

// The sets compiled in that this processor runs, the plain C++ one first,
// the best last.
const std::vector<kernel_set>& kernel_sets();
const kernel_set& best_kernel_set();

// Packs a row of `cols` pixels into its packed bytes, the padding bits of the
// last byte 0; `packed` may be `pixels` itself.
void pack_pixels(const kernel_set& kernels, const unsigned char* pixels, unsigned char* packed,
                 std::int32_t cols);
