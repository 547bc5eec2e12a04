#include "raster/raster_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/message_text.h"
#include "format/datastream.h"

namespace {

constexpr std::uint64_t MAX_SIZE = INT32_MAX;
constexpr std::uint64_t MAX_ID = UINT32_MAX;

int next_char(raster_reader& reader) {
  const int c = next_byte(reader.input);
  if (c == '\n') ++reader.line;
  return c;
}

// Gives back the character just taken by next_char.
void give_back_char(raster_reader& reader, int c) {
  if (c == '\n') --reader.line;
  give_back(reader.input, c);
}

// Takes whitespace and returns the first other character, taken too.
int skip_spaces(raster_reader& reader) {
  int c;
  do {
    c = next_char(reader);
  } while (is_space(c));
  return c;
}

// A fault at character `c`: the end of the file (or a read error) if it is
// EOF, otherwise `what` with the character found.
[[noreturn]] void fail_found(const raster_reader& reader, int c, const std::string& what) {
  if (c != EOF) fail_at_line(reader, what + ", found " + describe_character(c));
  fail_at_line(reader, short_read(reader.input, "premature end of file: " + what));
}

std::uint64_t read_number(raster_reader& reader, const std::string& field, std::uint64_t max) {
  int c = skip_spaces(reader);
  if (c < '0' || c > '9') fail_found(reader, c, "expected the " + field);
  std::uint64_t value = 0;
  for (; c >= '0' && c <= '9'; c = next_char(reader)) {
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > max)
      fail_at_line(reader, field + " too large (at most " + std::to_string(max) + ")");
  }
  give_back_char(reader, c);
  return value;
}

// Takes whitespace, then exactly the characters of `text`.
void expect_text(raster_reader& reader, const char* text, const std::string& what) {
  int c = skip_spaces(reader);
  for (const char* wanted = text; *wanted != '\0'; ++wanted, c = next_char(reader)) {
    if (c != static_cast<unsigned char>(*wanted)) fail_found(reader, c, "expected " + what);
  }
  give_back_char(reader, c);
}

// Skips to just past the next begin text, counting the lines skipped.
bool skip_to_begin(raster_reader& reader) {
  byte_input& input = reader.input;
  constexpr std::size_t length = sizeof BEGIN_TEXT - 1;
  for (;;) {
    if (input.next == input.end && !fill_buffer(input)) {
      if (input.read_error != 0) fail_found(reader, EOF, "");
      return false;
    }
    const auto* backslash = static_cast<const unsigned char*>(
        std::memchr(input.next, '\\', static_cast<std::size_t>(input.end - input.next)));
    const unsigned char* stop = backslash != nullptr ? backslash : input.end;
    reader.line += std::count(input.next, stop, '\n');
    input.next = stop;
    if (backslash == nullptr) continue;
    // A refill keeps the backslash at input.next.
    if (have_bytes(input, length) && std::memcmp(input.next, BEGIN_TEXT, length) == 0) {
      input.next += length;
      return true;
    }
    ++input.next;
  }
}

void read_raster_header(raster_reader& reader, raster_object& raster) {
  const std::uint64_t version = read_number(reader, "raster version", MAX_ID);
  if (version != RASTER_VERSION)
    fail_at_line(reader, "raster version " + std::to_string(version) + " is not supported");
  const std::uint64_t options = read_number(reader, "raster options", MAX_ID);
  if (options != RASTER_OPTIONS)
    fail_at_line(reader, "raster options " + std::to_string(options) + " are not supported");
  for (const char* scale : {"horizontal scale", "vertical scale"}) {
    if (read_number(reader, scale, MAX_SIZE) == 0)
      fail_at_line(reader, std::string(scale) + " 0 is not positive");
  }
  std::uint64_t subraster[4];
  const char* const subraster_fields[] = {"subraster left", "subraster top", "subraster width",
                                          "subraster height"};
  for (int i = 0; i < 4; ++i)
    subraster[i] = read_number(reader, subraster_fields[i], MAX_SIZE);

  expect_text(reader, "bits", "the bits line");
  const std::uint64_t bits_id = read_number(reader, "bits line's object id", MAX_ID);
  if (bits_id != raster.id)
    fail_at_line(reader, "bits line's object id " + std::to_string(bits_id) +
                             " differs from the begin line's " + std::to_string(raster.id));
  raster.cols = static_cast<std::int32_t>(read_number(reader, "width", MAX_SIZE));
  raster.rows = static_cast<std::int32_t>(read_number(reader, "height", MAX_SIZE));
  if (subraster[0] + subraster[2] > static_cast<std::uint64_t>(raster.cols) ||
      subraster[1] + subraster[3] > static_cast<std::uint64_t>(raster.rows)) {
    fail_at_line(reader, "subraster " + std::to_string(subraster[0]) + " " +
                             std::to_string(subraster[1]) + " " + std::to_string(subraster[2]) +
                             " " + std::to_string(subraster[3]) + " does not lie inside the " +
                             std::to_string(raster.cols) + " by " + std::to_string(raster.rows) +
                             " bitmap");
  }
}

// The second digit of a byte, or both digits after a repeat prefix.
int next_digit(raster_reader& reader, const raster_object& raster, std::int32_t row) {
  const int c = skip_spaces(reader);
  const code_meaning meaning = CODE_MEANINGS[static_cast<unsigned char>(c)];
  if (c == EOF || meaning.kind != code_kind::digit)
    fail_found(reader, c, "expected a hex digit in " + row_name(row, raster.rows));
  return meaning.value;
}

}  // namespace

void fail_at_line(const raster_reader& reader, const std::string& what) {
  throw raster_error(reader.input.name + ": line " + std::to_string(reader.line) + ": " + what);
}

bool read_raster_start(raster_reader& reader, raster_object& raster) {
  if (!skip_to_begin(reader)) return false;
  raster.id = static_cast<std::uint32_t>(read_number(reader, "object id", MAX_ID));
  expect_text(reader, "}", "'}' after the object id");
  read_raster_header(reader, raster);
  return true;
}

void read_raster_row(raster_reader& reader, const raster_object& raster, std::int32_t row,
                     std::uint8_t* packed) {
  const std::size_t size = packed_size(raster.cols);
  std::size_t filled = 0;
  const auto fill = [&](std::uint8_t byte, std::size_t count) {
    if (count > size - filled)
      fail_at_line(reader, "a run passes the end of " + row_name(row, raster.rows));
    std::memset(packed + filled, byte, count);
    filled += count;
  };
  for (;;) {
    // The kernels are worth starting only at a code.
    if (reader.input.next != reader.input.end &&
        CODE_MEANINGS[*reader.input.next].kind >= code_kind::digit)
      reader.input.next =
          reader.kernels.decode_codes(reader.input.next, reader.input.end, packed, &filled, size);
    const int c = next_char(reader);
    if (c == EOF) fail_found(reader, c, row_name(row, raster.rows) + " is cut short");
    const code_meaning meaning = CODE_MEANINGS[static_cast<unsigned char>(c)];
    switch (meaning.kind) {
      case code_kind::space:
        break;
      case code_kind::white_run:
        fill(0x00, meaning.value);
        break;
      case code_kind::black_run:
        fill(0xFF, meaning.value);
        break;
      case code_kind::repeat: {
        const int high = next_digit(reader, raster, row);
        fill(static_cast<std::uint8_t>(high << 4 | next_digit(reader, raster, row)), meaning.value);
        break;
      }
      case code_kind::digit:
        fill(static_cast<std::uint8_t>(meaning.value << 4 | next_digit(reader, raster, row)), 1);
        break;
      case code_kind::row_end:
        if (filled != size)
          fail_at_line(reader, row_name(row, raster.rows) +
                                   " ends short: " + std::to_string(filled) + " of " +
                                   std::to_string(size) + " bytes");
        return;
      case code_kind::bad:
        fail_at_line(reader,
                     "unknown code " + describe_character(c) + " in " + row_name(row, raster.rows));
    }
  }
}

void read_raster_end(raster_reader& reader, const raster_object& raster) {
  const std::string end_line = std::string(END_TEXT) + " " + std::to_string(raster.id) + "}";
  const std::string what = "the end line " + end_line;
  expect_text(reader, END_TEXT, what);
  const std::uint64_t id = read_number(reader, "end line's object id", MAX_ID);
  if (id != raster.id)
    fail_at_line(reader, "end line's object id " + std::to_string(id) +
                             " differs from the begin line's " + std::to_string(raster.id));
  expect_text(reader, "}", what);
}
