#include <cstdint>
#include <cstring>
#include <string>

#include "common/whitespace.h"
#include "format/datastream.h"
#include "imagelib/pbm.h"
#include "imagelib/pbm_failure.h"

namespace {

constexpr std::int32_t MAX_DIMENSION = INT32_MAX;

int read_format(pbm_input& input) {
  const int first = next_byte(input.bytes);
  if (first == EOF) fail_short_read(input, "empty input, not a PBM image");
  const int second = next_byte(input.bytes);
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
  constexpr std::size_t begin_length = sizeof OBJECT_BEGIN_TEXT - 1;
  byte_input& bytes = input.bytes;
  if (first == OBJECT_BEGIN_TEXT[0] && second == OBJECT_BEGIN_TEXT[1] &&
      have_bytes(bytes, begin_length - 2) &&
      std::memcmp(bytes.next, OBJECT_BEGIN_TEXT + 2, begin_length - 2) == 0)
    fail(input, "not a PBM image: it looks like an ATK datastream (decode it with -d)");
  fail(input, "not a PBM image (bad magic number)");
}

// Skips whitespace and '#' comments, which run to the end of the line, and
// returns the first other character (or EOF).
int skip_space_and_comments(pbm_input& input) {
  for (;;) {
    int c = next_byte(input.bytes);
    if (c == '#') {
      while (c != '\n' && c != '\r' && c != EOF)
        c = next_byte(input.bytes);
    }
    if (!is_space(c) || c == EOF) return c;
  }
}

// What may stand right after a field's digits: whitespace, and a comment
// unless the field is the height of a raw image, where exactly one
// whitespace character marks where the raster starts.
enum class field_end { space_or_comment, one_space };

// Reads one decimal field; leaves the character after its digits unread.
std::int32_t read_dimension(pbm_input& input, const char* field, field_end end) {
  int c = skip_space_and_comments(input);
  if (c == EOF) fail_short_read(input, std::string("premature end of file: missing ") + field);
  if (c < '0' || c > '9') fail(input, std::string("malformed ") + field + ": not a number");
  std::int32_t value = 0;
  for (; c >= '0' && c <= '9'; c = next_byte(input.bytes)) {
    const int digit = c - '0';
    if (value > (MAX_DIMENSION - digit) / 10)
      fail(input, std::string(field) + " too large (at most 2147483647)");
    value = value * 10 + digit;
  }
  if (end == field_end::one_space && c != EOF && !is_space(c))
    fail(input, std::string("malformed ") + field + ": not followed by whitespace");
  if (c != EOF && !is_space(c) && c != '#')
    fail(input, std::string("malformed ") + field + ": not a number");
  give_back(input.bytes, c);
  return value;
}

}  // namespace

void pbm_readpbminit(pbm_input& input, int* cols, int* rows, int* format) {
  *format = read_format(input);
  *cols = read_dimension(input, "width", field_end::space_or_comment);
  if (*format == PBM_RAW_FORMAT) {
    *rows = read_dimension(input, "height", field_end::one_space);
    next_byte(input.bytes);  // the one whitespace character, or the end of the input
  } else {
    *rows = read_dimension(input, "height", field_end::space_or_comment);
    give_back(input.bytes, skip_space_and_comments(input));
  }
  input.rows = *rows;
  input.rows_read = 0;
}
