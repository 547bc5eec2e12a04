// What every picture reader shares: how much memory a picture may take, and
// making room for it or failing in one line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/row_buffer.h"
#include "pictures/picture_error.h"

// The most a reader holds of one picture at once, beyond a row: the whole
// picture where its format needs it (an interlaced PNG, a progressive JPEG,
// a WebP, a BMP), a TIFF's strip, or a file read from a pipe. More is
// refused before it is decoded, as a decompression bomb would ask.
constexpr std::size_t MOST_PICTURE_MEMORY =
    sizeof(void*) >= 8 ? std::size_t{1} << 30 : std::size_t{256} << 20;

// Throws a picture_error naming the input if `what` ("the whole picture")
// would take more than MOST_PICTURE_MEMORY.
inline void check_picture_memory(const std::string& name, std::size_t bytes, const char* what) {
  const auto mib = [](std::size_t size) { return std::to_string((size + (1 << 20) - 1) >> 20); };
  if (bytes > MOST_PICTURE_MEMORY)
    throw picture_error(
        name + ": too large: " + what + " would take " +
        (bytes == SIZE_MAX ? std::string("more than any memory") : mib(bytes) + " MiB") +
        ", more than the " + mib(MOST_PICTURE_MEMORY) + " MiB a picture may");
}

// `bytes` for `what`, or a picture_error naming the input when that is more
// than MOST_PICTURE_MEMORY or there is no memory.
inline row_buffer picture_memory(const std::string& name, std::size_t bytes, const char* what) {
  check_picture_memory(name, bytes, what);
  row_buffer memory = allocate_row(bytes);
  if (!memory) throw picture_error(name + ": out of memory for " + what);
  return memory;
}

// A sample of 16 bits made 8: (255 * v + 32767) / 65535, the nearest.
constexpr std::uint8_t eight_bits(std::uint32_t sample) {
  return static_cast<std::uint8_t>((255 * sample + 32767) / 65535);
}
