// The whitespace of both formats: PBM header fields and plain pixels, and the
// datastream's fields and codes, are separated by any of these six
// characters: ' ' and the run of control characters '\t' to '\r'.
#pragma once

constexpr char CONTROL_SPACE_FIRST = '\t';  // '\t', '\n', '\v', '\f', '\r'
constexpr char CONTROL_SPACE_LAST = '\r';

constexpr bool is_space(int c) {
  return c == ' ' || (c >= CONTROL_SPACE_FIRST && c <= CONTROL_SPACE_LAST);
}
