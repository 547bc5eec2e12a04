#include <cstdint>
#include <string>

#include "imagelib/input_buffer.h"
#include "imagelib/input_failure.h"
#include "imagelib/pbm.h"
#include "imagelib/pbm_whitespace.h"

namespace {

constexpr std::int32_t MAX_DIMENSION = INT32_MAX;

int read_format(pbm_input& input) {
  const int first = next_byte(input);
  if (first == EOF) fail_short_read(input, "empty input, not a PBM image");
  const int second = next_byte(input);
  if (first == 'P') {
    switch (second) {
      case '1':
        return PBM_PLAIN_FORMAT;
      case '4':
        return PBM_RAW_FORMAT;
      case '2':
      case '5':
        fail(input, "not a PBM image: it is a PGM (grayscale) image");
      case '3':
      case '6':
        fail(input, "not a PBM image: it is a PPM (colour) image");
      case '7':
        fail(input, "not a PBM image: it is a PAM image");
    }
  }
  if (second == EOF) fail_short_read(input, "not a PBM image (too short for a magic number)");
  fail(input, "not a PBM image (bad magic number)");
}

// Skips whitespace and '#' comments, which run to the end of the line, and
// returns the first other character (or EOF).
int skip_space_and_comments(pbm_input& input) {
  for (;;) {
    int c = next_byte(input);
    if (c == '#') {
      while (c != '\n' && c != '\r' && c != EOF)
        c = next_byte(input);
    }
    if (!is_pbm_space(c) || c == EOF) return c;
  }
}

// Reads one decimal field; leaves the character after its digits unread.
std::int32_t read_dimension(pbm_input& input, const char* field) {
  int c = skip_space_and_comments(input);
  if (c == EOF) fail_short_read(input, std::string("premature end of file: missing ") + field);
  if (c < '0' || c > '9') fail(input, std::string("malformed ") + field + ": not a number");
  std::int32_t value = 0;
  for (; c >= '0' && c <= '9'; c = next_byte(input)) {
    const int digit = c - '0';
    if (value > (MAX_DIMENSION - digit) / 10)
      fail(input, std::string(field) + " too large (at most 2147483647)");
    value = value * 10 + digit;
  }
  if (c != EOF && !is_pbm_space(c) && c != '#')
    fail(input, std::string("malformed ") + field + ": not a number");
  give_back(input, c);
  return value;
}

}  // namespace

void pbm_readpbminit(pbm_input& input, int* cols, int* rows, int* format) {
  *format = read_format(input);
  *cols = read_dimension(input, "width");
  *rows = read_dimension(input, "height");
  if (*format == PBM_RAW_FORMAT) {
    // Exactly one whitespace character separates the height from the bits.
    const int separator = next_byte(input);
    if (separator != EOF && !is_pbm_space(separator))
      fail(input, "malformed height: not followed by whitespace");
  } else {
    give_back(input, skip_space_and_comments(input));
  }
  input.rows = *rows;
  input.rows_read = 0;
}
