// A picture's bytes where its reader cannot take them in order: all of them
// in memory (a WebP or BMP decoder wants them so), or, for a TIFF, whose
// parts may stand anywhere, read where they stand in a named file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/byte_input.h"
#include "common/row_buffer.h"

struct held_input {
  const std::uint8_t* bytes = nullptr;  // all of them, where they are in memory
  std::size_t size = 0;
  int fd = -1;         // otherwise the named file to read them from
  row_buffer holding;  // the bytes of an input read into memory
};

// All of the input's bytes in memory: an input in memory as it is, any other
// read whole, at most MOST_PICTURE_MEMORY bytes of it. Throws
// picture_error if it is more, or cannot be read.
held_input hold_in_memory(byte_input& input);

// A named file as it stands, to be read anywhere; any other input as
// hold_in_memory holds it.
held_input hold_for_reading_anywhere(byte_input& input);

// Reads `count` bytes from `offset`; returns how many there were.
std::size_t read_held(const held_input& held, std::uint64_t offset, std::uint8_t* to,
                      std::size_t count);
