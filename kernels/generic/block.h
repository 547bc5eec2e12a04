// The block a row is scanned in, and what scanning and decoding learn of a
// block of bytes or characters.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t BLOCK = 64;

// A block sits in bytes[1..count] of a buffer of BLOCK_BUFFER bytes, after
// the open run's byte; the kernels read a little past it.
constexpr std::size_t BLOCK_BUFFER = BLOCK + 32;

// What scanning needs to know of each packed byte of a block.
struct block_masks {
  std::uint64_t repeats;   // bit i: byte i equals the byte before it
  std::uint64_t not_lone;  // bit i: byte i is 0x00 or 0xFF or equals a neighbour
  // The block's last byte, from registers: reading it back from the wide
  // store just made would wait for the store to finish.
  std::uint8_t last_byte;
};

// Which of 64 characters are not hex digits, and which are repeat prefixes
// (marked by the vector families only).
struct window_masks {
  std::uint64_t not_digits = 0;
  std::uint64_t repeats = 0;
};
