// How the decoders' fast paths take a character where a code starts.
#pragma once

#include <array>
#include <cstdint>

#include "format/datastream.h"

// A solid run of `count` bytes equal to `solid`, or a repeat prefix
// (`repeat` 1) for `count` copies of the byte in the next two digits. A
// character that starts neither asks for more bytes than any row has room
// for, so that the one test of room stops at it too.
struct fast_code {
  std::uint32_t count = STOP_COUNT;
  std::uint8_t solid = 0;
  std::uint8_t repeat = 0;

  static constexpr std::uint32_t STOP_COUNT = 0xFFFFFFFF;
};
static_assert(fast_code::STOP_COUNT > (std::uint64_t{1} << 31) / 8,
              "no row of a 32-bit width has room for a stop");

constexpr std::array<fast_code, 256> make_fast_codes() {
  std::array<fast_code, 256> table{};
  for (unsigned c = 0; c < 256; ++c) {
    const code_meaning meaning = CODE_MEANINGS[c];
    if (meaning.kind == code_kind::white_run) table[c] = {meaning.value, 0x00, 0};
    if (meaning.kind == code_kind::black_run) table[c] = {meaning.value, 0xFF, 0};
    if (meaning.kind == code_kind::repeat) table[c] = {meaning.value, 0x00, 1};
  }
  return table;
}
inline constexpr std::array<fast_code, 256> FAST_CODES = make_fast_codes();
