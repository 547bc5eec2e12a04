// The PBM format's constants, and its raw header, written in one place. A
// PBM image is "P1" (plain: a '0' or '1' character a pixel) or "P4" (raw:
// rows packed eight pixels a byte, leftmost in the high bit, 1 for black),
// then the width and height in decimal, separated by whitespace; a raw
// header ends in exactly one whitespace character before the rows.
#pragma once

#include <cstdint>
#include <string>

// The two-byte magic numbers, as the format code that the header read returns.
constexpr int PBM_PLAIN_FORMAT = ('P' << 8) | '1';
constexpr int PBM_RAW_FORMAT = ('P' << 8) | '4';

// The raw header the writer writes: "P4\n10 2\n".
inline std::string pbm_raw_header(std::int32_t cols, std::int32_t rows) {
  return "P4\n" + std::to_string(cols) + " " + std::to_string(rows) + "\n";
}

// The raw header of an image of `declared_rows` rows cut to `rows`, as long
// as pbm_raw_header(cols, declared_rows), to be written in its place: the
// spare length is whitespace between the width and the height.
inline std::string pbm_cut_header(std::int32_t cols, std::int32_t declared_rows,
                                  std::int32_t rows) {
  const std::string height = std::to_string(rows);
  const std::size_t spaces = 1 + std::to_string(declared_rows).size() - height.size();
  return "P4\n" + std::to_string(cols) + std::string(spaces, ' ') + height + "\n";
}
