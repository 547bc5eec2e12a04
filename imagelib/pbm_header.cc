#include <cstdint>
#include <string>

#include "common/whitespace.h"
#include "imagelib/file_kinds.h"
#include "imagelib/pbm.h"
#include "imagelib/pbm_failure.h"

namespace {

constexpr std::int32_t MAX_DIMENSION = INT32_MAX;

// Takes the magic number; anything but a PBM image's is refused, named by
// what it is where its first bytes tell.
int read_format(pbm_reader& reader) {
  byte_input& bytes = reader.bytes;
  const file_kind* kind = peek_file_kind(bytes);
  if (kind != nullptr && kind->family == file_family::pbm) {
    const int format = (bytes.next[0] << 8) | bytes.next[1];
    bytes.next += 2;
    return format;
  }
  if (kind != nullptr) fail(reader, "not a PBM image: " + what_it_is(*kind, bytes, false));
  if (bytes.next == bytes.end) fail_short_read(reader, "empty input, not a PBM image");
  if (bytes.end - bytes.next == 1)
    fail_short_read(reader, "not a PBM image (too short for a magic number)");
  fail(reader, "not a PBM image (bad magic number)");
}

// Skips whitespace and '#' comments, which run to the end of the line, and
// returns the first other character (or EOF).
int skip_space_and_comments(pbm_reader& reader) {
  for (;;) {
    int c = next_byte(reader.bytes);
    if (c == '#') {
      while (c != '\n' && c != '\r' && c != EOF)
        c = next_byte(reader.bytes);
    }
    if (!is_space(c) || c == EOF) return c;
  }
}

// What may stand right after a field's digits: whitespace, and a comment
// unless the field is the height of a raw image, where exactly one
// whitespace character marks where the raster starts.
enum class field_end { space_or_comment, one_space };

// Reads one decimal field; leaves the character after its digits unread.
std::int32_t read_dimension(pbm_reader& reader, const char* field, field_end end) {
  int c = skip_space_and_comments(reader);
  if (c == EOF) fail_short_read(reader, std::string("premature end of file: missing ") + field);
  if (c < '0' || c > '9') fail(reader, std::string("malformed ") + field + ": not a number");
  std::int32_t value = 0;
  for (; c >= '0' && c <= '9'; c = next_byte(reader.bytes)) {
    const int digit = c - '0';
    if (value > (MAX_DIMENSION - digit) / 10)
      fail(reader, std::string(field) + " too large (at most 2147483647)");
    value = value * 10 + digit;
  }
  if (end == field_end::one_space && c != EOF && !is_space(c))
    fail(reader, std::string("malformed ") + field + ": not followed by whitespace");
  if (c != EOF && !is_space(c) && c != '#')
    fail(reader, std::string("malformed ") + field + ": not a number");
  give_back(reader.bytes, c);
  return value;
}

}  // namespace

const pbm_header& pbm_reader::read_header() {
  header.format = read_format(*this);
  header.cols = read_dimension(*this, "width", field_end::space_or_comment);
  if (header.format == PBM_RAW_FORMAT) {
    header.rows = read_dimension(*this, "height", field_end::one_space);
    next_byte(bytes);  // the one whitespace character, or the end of the input
  } else {
    header.rows = read_dimension(*this, "height", field_end::space_or_comment);
    give_back(bytes, skip_space_and_comments(*this));
  }
  rows_read = 0;
  return header;
}
