// How the decoders' fast paths take a character where a code starts.
#pragma once

#include <array>
#include <cstdint>

#include "format/datastream.h"

// A solid run of `count` bytes equal to `solid`, a repeat prefix for `count`
// copies (the byte is in the next two digits), or, for `stop`, not at all.
struct fast_code {
  bool stop = true;
  std::uint8_t count = 0;
  std::uint8_t solid = 0;
};

constexpr std::array<fast_code, 256> make_fast_codes() {
  std::array<fast_code, 256> table{};
  for (unsigned c = 0; c < 256; ++c) {
    const code_meaning meaning = CODE_MEANINGS[c];
    if (meaning.kind == code_kind::white_run || meaning.kind == code_kind::repeat)
      table[c] = {false, meaning.value, 0x00};
    if (meaning.kind == code_kind::black_run) table[c] = {false, meaning.value, 0xFF};
  }
  return table;
}
inline constexpr std::array<fast_code, 256> FAST_CODES = make_fast_codes();
