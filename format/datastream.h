// The ATK raster datastream, described once: what the writer writes, what the
// reader reads, and what the kernels encode and decode. A 7-bit text object
// holding one black-and-white image; every line ends in a single line feed.
//
//   \begindata{raster,ID}
//   2 0 65536 65536 L T W H    version, options, horizontal and vertical
//   bits ID COLS ROWS          scale (1.0 in 16.16 fixed point), then the
//   CODES |                    subraster's left, top, width and height;
//   ...                        one row line for each row, none if COLS is 0
//   \enddata{raster, ID}       (a space after the comma here only)
//
// The writer writes ID 1 and the whole bitmap as the subraster. A row is
// packed eight pixels a byte, the leftmost in the high bit, 1 for black; the
// last byte keeps its pixels in its high bits and 0 below them. Each maximal
// run of n equal bytes of a row is one code:
//
//   n x 0x00    'g'..'z'      character 102 + n, n = 1..20
//   n x 0xFF    'G'..'Z'      character 70 + n,  n = 1..20
//   1 x other   "hl"          two lower-case hex digits, high nibble first
//   n x other   '!'..'/' hl   a repeat prefix, character 31 + n, n = 2..16
//
// A longer run is written as full chunks first (20, 20 or 16 bytes: "z",
// "Z" or "/hl"), then the rest. The letters never meet the digits 'a'..'f',
// so each code is known by its first character.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/whitespace.h"

constexpr int RASTER_OBJECT_ID = 1;
constexpr int RASTER_VERSION = 2;
constexpr int RASTER_OPTIONS = 0;
constexpr int RASTER_SCALE = 65536;  // 1.0 in 16.16 fixed point

// How every object of a document begins, a raster's begin line among them.
constexpr char OBJECT_BEGIN_TEXT[] = "\\begindata{";

// A raster's begin and end lines up to the object id; the end line may have
// a space after the comma, and the writer writes one.
constexpr char RASTER_BEGIN_TEXT[] = "\\begindata{raster,";
constexpr char RASTER_END_TEXT[] = "\\enddata{raster,";
static_assert(std::string_view(RASTER_BEGIN_TEXT).starts_with(OBJECT_BEGIN_TEXT));
constexpr char ROW_END = '|';
constexpr char ROW_TERMINATOR[] = " |\n";

constexpr char hex_digits[] = "0123456789abcdef";

// A solid run of n bytes is the letter n places after WHITE_RUN_BASE or
// BLACK_RUN_BASE, and a repeat prefix for n copies of a byte is the
// character with code REPEAT_BASE + n.
constexpr std::uint32_t MAX_SOLID_RUN = 20;     // 'z' and 'Z'
constexpr std::uint32_t MAX_REPEATED_RUN = 16;  // '/'
constexpr char WHITE_RUN_BASE = 'f';            // 'g' is one 0x00 byte
constexpr char BLACK_RUN_BASE = 'F';            // 'G' is one 0xFF byte
constexpr int REPEAT_BASE = 31;                 // '!' is two copies
static_assert(WHITE_RUN_BASE + MAX_SOLID_RUN == 'z' && BLACK_RUN_BASE + MAX_SOLID_RUN == 'Z');
static_assert(REPEAT_BASE + MAX_REPEATED_RUN == '/');

constexpr bool is_solid(std::uint8_t byte) {
  return byte == 0x00 || byte == 0xFF;
}

// The most bytes one code of `byte` stands for: a full chunk.
constexpr std::uint32_t longest_code(std::uint8_t byte) {
  return is_solid(byte) ? MAX_SOLID_RUN : MAX_REPEATED_RUN;
}

struct run_code {
  char text[3];
  std::uint8_t length;
};

// The one code of a run of `count` bytes equal to `byte`, for a count from 1
// to longest_code(byte).
constexpr run_code code_of_run(std::uint8_t byte, std::uint32_t count) {
  if (byte == 0x00) return {{static_cast<char>(WHITE_RUN_BASE + count), 0, 0}, 1};
  if (byte == 0xFF) return {{static_cast<char>(BLACK_RUN_BASE + count), 0, 0}, 1};
  const char high = hex_digits[byte >> 4];
  const char low = hex_digits[byte & 15];
  if (count == 1) return {{high, low, 0}, 2};
  return {{static_cast<char>(REPEAT_BASE + static_cast<int>(count)), high, low}, 3};
}

// What a character means in a row: a whole code (a solid run of `value`
// bytes), the start of one (a repeat prefix for `value` copies, or a digit
// of value `value`), the row's end, or nothing (space) or a fault. The kinds
// from `digit` on start a code.
enum class code_kind : std::uint8_t { bad, space, row_end, digit, white_run, black_run, repeat };
struct code_meaning {
  code_kind kind = code_kind::bad;
  std::uint8_t value = 0;
};

constexpr std::array<code_meaning, 256> make_code_meanings() {
  std::array<code_meaning, 256> table{};
  for (int c = 0; c < 256; ++c) {
    if (is_space(c)) table[c] = {code_kind::space, 0};
  }
  table[ROW_END] = {code_kind::row_end, 0};
  for (std::uint32_t n = 1; n <= MAX_SOLID_RUN; ++n) {
    table[WHITE_RUN_BASE + n] = {code_kind::white_run, static_cast<std::uint8_t>(n)};
    table[BLACK_RUN_BASE + n] = {code_kind::black_run, static_cast<std::uint8_t>(n)};
  }
  for (std::uint32_t n = 2; n <= MAX_REPEATED_RUN; ++n)
    table[REPEAT_BASE + n] = {code_kind::repeat, static_cast<std::uint8_t>(n)};
  for (std::uint8_t digit = 0; digit < 16; ++digit)
    table[static_cast<unsigned char>(hex_digits[digit])] = {code_kind::digit, digit};
  return table;
}
inline constexpr std::array<code_meaning, 256> CODE_MEANINGS = make_code_meanings();
