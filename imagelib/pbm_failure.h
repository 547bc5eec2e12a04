// Raising the image layer's errors with the input's name in front.
#pragma once

#include <string>

#include "imagelib/pbm.h"

[[noreturn]] void fail(const pbm_reader& reader, const std::string& what);

// For a read that came back short: a read error with the system's reason if
// the input had one, otherwise `what` (an end of file where data belonged).
[[noreturn]] void fail_short_read(const pbm_reader& reader, const std::string& what);

// "row 3 of 40" for the row being read.
std::string next_row_name(const pbm_reader& reader);
