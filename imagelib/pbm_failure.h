// Raising the image layer's errors with the input's name in front.
#pragma once

#include <string>

#include "common/byte_input.h"
#include "common/row_buffer.h"

[[noreturn]] void fail(const byte_input& input, const std::string& what);

// For a read that came back short: a read error with the system's reason if
// the input had one, otherwise `what` (an end of file where data belonged).
[[noreturn]] void fail_short_read(const byte_input& input, const std::string& what);

// Makes room for a row of `bytes`, or fails for want of memory, naming the
// row by its `pixels`.
row_buffer allocate_row_or_fail(const byte_input& input, std::size_t bytes, std::int32_t pixels);
