// Taking bytes from a pbm_input: one at a time for headers and plain rows,
// or many at once, straight from the buffer, for raw rows.
#pragma once

#include <cstdio>

#include "imagelib/pbm.h"

// Reads more, keeping the bytes not yet taken at the front of the buffer.
// Returns false at the end of the input, or on a read error (kept in
// input.read_error).
bool fill_buffer(pbm_input& input);

// The next byte, or EOF.
inline int next_byte(pbm_input& input) {
  if (input.next == input.end && !fill_buffer(input)) return EOF;
  return *input.next++;
}

// Gives back the byte just taken by next_byte (nothing after EOF).
inline void give_back(pbm_input& input, int c) {
  if (c != EOF) --input.next;
}

// True once at least `count` (at most INPUT_BUFFER_SIZE) bytes are ready at
// input.next; false if the input ends first.
inline bool have_bytes(pbm_input& input, std::size_t count) {
  while (static_cast<std::size_t>(input.end - input.next) < count) {
    if (!fill_buffer(input)) return false;
  }
  return true;
}

// Copies the next `count` bytes to `to`, past the buffer when they are many.
// Returns how many there were before the input ended.
std::size_t take_bytes(pbm_input& input, unsigned char* to, std::size_t count);
