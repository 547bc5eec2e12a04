// The whitespace that separates header fields and plain pixels.
#pragma once

inline bool is_pbm_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
