// The ATK raster datastream: a 7-bit text object holding one black-and-white
// image. Every line ends in a single line feed.
//
//   \begindata{raster,1}
//   2 0 65536 65536 0 0 <cols> <rows>      version, options, x and y scale,
//   bits 1 <cols> <rows>                   then the subraster left, top, w, h
//   <run codes> |                          one line per row, if cols > 0
//   \enddata{raster, 1}                    (a space after the comma here only)
//
// Rows are packed eight pixels a byte, leftmost in the high bit, 1 for black,
// and each maximal run of n equal bytes is written as:
//
//   0x00 x n   'g'..'z'  (102 + n, n = 1..20)   longer runs: 'z' per 20 first
//   0xFF x n   'G'..'Z'  (70 + n,  n = 1..20)   longer runs: 'Z' per 20 first
//   other      two lower-case hex digits, high nibble first, preceded for
//              n = 2..16 by the repeat prefix '!'..'/' (31 + n); longer
//              runs: '/' and the digits per 16 first
#pragma once

#include <cstdint>

#include "common/output_stream.h"

constexpr int RASTER_OBJECT_ID = 1;
constexpr int RASTER_VERSION = 2;
constexpr int RASTER_OPTIONS = 0;
constexpr int RASTER_SCALE = 65536;  // 1.0 in 16.16 fixed point

constexpr char hex_digits[] = "0123456789abcdef";

// The run codes: a solid run of n bytes is the letter n places after
// WHITE_RUN_BASE or BLACK_RUN_BASE, and a repeat prefix for n copies of a
// byte is the character with code REPEAT_BASE + n.
constexpr std::uint32_t MAX_SOLID_RUN = 20;     // 'z' and 'Z'
constexpr std::uint32_t MAX_REPEATED_RUN = 16;  // '/'
constexpr char WHITE_RUN_BASE = 'f';            // 'g' is one 0x00 byte
constexpr char BLACK_RUN_BASE = 'F';            // 'G' is one 0xFF byte
constexpr int REPEAT_BASE = 31;                 // '!' is two copies
static_assert(WHITE_RUN_BASE + MAX_SOLID_RUN == 'z' && BLACK_RUN_BASE + MAX_SOLID_RUN == 'Z');
static_assert(REPEAT_BASE + MAX_REPEATED_RUN == '/');

// Writes the begin, raster header and bits lines.
void write_raster_header(output_stream& out, std::int32_t cols, std::int32_t rows);

// Writes the code of a run of `count` (at least 1) bytes equal to `byte`.
void write_run(output_stream& out, std::uint8_t byte, std::uint32_t count);

// Writes the end line.
void write_raster_trailer(output_stream& out);
