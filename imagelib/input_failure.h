// Raising the layer's errors with the input's name in front.
#pragma once

#include <string>

#include "imagelib/pbm.h"

[[noreturn]] void fail(const pbm_input& input, const std::string& what);

// For a read that came back short: a read error with the system's reason if
// the stream had one, otherwise `what` (an end of file where data belonged).
[[noreturn]] void fail_short_read(const pbm_input& input, const std::string& what);

// "row 3 of 40", counting from 1, for the row being read.
std::string row_position(const pbm_input& input);

// A character for a message: 'x' if printable, otherwise "byte 0x07".
std::string describe_character(int c);
