// The datastream reader's fast path for a row's codes: the kernels take
// plain codes 64 characters at a time, and eight at a time finish what is
// left near the end of the row or of the buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imagelib/pbm.h"
#include "kernels/kernel_set.h"
#include "raster/row_codes.h"

// Decodes plain codes of a row from input.next, which is at the start of a
// code, while eight characters are ready; stops before anything else
// (whitespace, the row's end, a fault, a run the row has no room for) and
// leaves it to the careful reader. Returns the new count of bytes filled.
// It may store bytes past the new count, up to DECODE_SLACK past the row.
inline std::size_t decode_row_codes(const kernel_set& kernels, pbm_input& input,
                                    std::uint8_t* packed, std::size_t filled, std::size_t size) {
  const unsigned char* next = kernels.decode_codes(input.next, input.end, packed, &filled, size);
  while (input.end - next >= 8) {
    const std::uint64_t chars = load_little_endian_u64(next);
    const std::uint64_t digits = hex_digit_lanes(chars);
    const std::size_t room = size - filled;
    if (room < 4) break;
    if (digits == HIGH_BITS) {
      store_four(packed + filled, hex_pairs_to_bytes(chars));
      filled += 4;
      next += 8;
      continue;
    }
    // The lone bytes before the first character that is not a digit.
    const auto pairs = static_cast<unsigned>(__builtin_ctzll(~digits & HIGH_BITS)) / 16;
    if (pairs > 0) {
      store_four(packed + filled, hex_pairs_to_bytes(chars));
      filled += pairs;
      next += 2 * pairs;
      continue;
    }
    const code_meaning meaning = CODE_MEANINGS[next[0]];
    std::uint8_t byte;
    int length = 1;
    if (meaning.kind == code_kind::white_run) {
      byte = 0x00;
    } else if (meaning.kind == code_kind::black_run) {
      byte = 0xFF;
    } else if (meaning.kind == code_kind::repeat && (digits & 0x808000) == 0x808000) {
      byte = static_cast<std::uint8_t>(hex_pairs_to_bytes(chars >> 8));
      length = 3;
    } else {
      break;
    }
    if (meaning.value > room) break;
    std::memset(packed + filled, byte, meaning.value);
    filled += meaning.value;
    next += length;
  }
  input.next = next;
  return filled;
}
