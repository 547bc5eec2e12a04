/*
 * Parses the decimal fields of a header one character at a time. read_field lets
 * skip_space_and_comments find the first digit, gathers the digits, then gives back the character
 * that ended them, so the caller handles the separator.
 */
#include "imagelib/netpbm_fields.h"

#include <string>

#include "common/whitespace.h"
#include "imagelib/pbm_failure.h"

int skip_space_and_comments(byte_input& input) {
  for (;;) {
    int c = next_byte(input);
    if (c == '#') {
      // The line end that stops this loop counts as whitespace below, so the search goes on; EOF
      // is returned.
      while (c != '\n' && c != '\r' && c != EOF)
        c = next_byte(input);
    }
    if (!is_space(c) || c == EOF) return c;
  }
}

std::int32_t read_field(byte_input& input, const char* field, std::int32_t most, field_end end) {
  int c = skip_space_and_comments(input);
  if (c == EOF) fail_short_read(input, std::string("premature end of file: missing ") + field);
  if (c < '0' || c > '9') fail(input, std::string("malformed ") + field + ": not a number");
  std::int64_t value = 0;
  for (; c >= '0' && c <= '9'; c = next_byte(input)) {
    // The limit is checked after each digit, so value stays below 10 * INT32_MAX + 10 and cannot
    // overflow 64 bits, however long the number.
    value = value * 10 + (c - '0');
    if (value > most)
      fail(input, std::string(field) + " too large (at most " + std::to_string(most) + ")");
  }
  // A raw header's last field must end in its whitespace: at the end of the
  // input the number itself may have been cut short.
  if (end == field_end::one_space && c == EOF)
    fail_short_read(input, std::string("premature end of file after the ") + field);
  if (end == field_end::one_space && !is_space(c))
    fail(input, std::string("malformed ") + field + ": not followed by whitespace");
  if (c != EOF && !is_space(c) && c != '#')
    fail(input, std::string("malformed ") + field + ": not a number");
  give_back(input, c);
  return static_cast<std::int32_t>(value);
}
