#include "raster/raster_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/message_text.h"
#include "format/datastream.h"
#include "format/packed_row.h"

namespace {

constexpr std::uint64_t MAX_SIZE = INT32_MAX;
constexpr std::uint64_t MAX_NUMBER = UINT32_MAX;  // of a version or options
// Ids are what a 64-bit long or unsigned long prints.
constexpr char MOST_NEGATIVE_ID[] = "9223372036854775808";
constexpr char LARGEST_ID[] = "18446744073709551615";
// How much of an unexpected word a message shows.
constexpr std::size_t SHOWN_WORD = 20;

[[noreturn]] void fail_at(const raster_reader& reader, long long line, const std::string& what) {
  throw raster_error(reader.input.name, "line " + std::to_string(line) + ": " + what);
}

[[noreturn]] void fail_at_line(const raster_reader& reader, const std::string& what) {
  fail_at(reader, reader.line, what);
}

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

// Takes whitespace, leaving the first other character.
void skip_to_word(raster_reader& reader) {
  give_back_char(reader, skip_spaces(reader));
}

// The word at the reader, as a message shows it, without taking it: up to
// whitespace, at most SHOWN_WORD characters, quoted; or the character, if it
// is not printable.
std::string found_word(raster_reader& reader) {
  byte_input& input = reader.input;
  have_bytes(input, SHOWN_WORD);
  const int first = *input.next;
  if (first == '\n' || first == '\r') return "the end of the line";
  if (first < 0x21 || first > 0x7E) return describe_character(first);
  std::string word;
  for (const unsigned char* at = input.next;
       at != input.end && word.size() < SHOWN_WORD && *at >= 0x21 && *at <= 0x7E; ++at)
    word += static_cast<char>(*at);
  return "'" + word + "'";
}

// A fault at the reader, which has not taken what it found there: the end of
// the file (or a read error), or `what` with the word found.
[[noreturn]] void fail_found(raster_reader& reader, const std::string& what) {
  if (reader.input.next == reader.input.end && !fill_buffer(reader.input))
    fail_at_line(reader, short_read(reader.input, "premature end of file: " + what));
  fail_at_line(reader, what + ", found " + found_word(reader));
}

std::uint64_t read_number(raster_reader& reader, const std::string& field, std::uint64_t max) {
  int c = skip_spaces(reader);
  if (c < '0' || c > '9') {
    give_back_char(reader, c);
    fail_found(reader, "expected the " + field);
  }
  std::uint64_t value = 0;
  for (; c >= '0' && c <= '9'; c = next_char(reader)) {
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > max)
      fail_at_line(reader, field + " too large (at most " + std::to_string(max) + ")");
  }
  give_back_char(reader, c);
  return value;
}

// Whether the digits, without leading zeros, stand for at most `limit`.
bool at_most(const std::string& digits, const char* limit) {
  const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size());
  const std::size_t length = digits.size() - first;
  const std::size_t limit_length = std::strlen(limit);
  return length < limit_length ||
         (length == limit_length && digits.compare(first, length, limit) <= 0);
}

// An optional minus and decimal digits, looked at before any is taken.
std::string read_id(raster_reader& reader, const std::string& field) {
  skip_to_word(reader);
  byte_input& input = reader.input;
  have_bytes(input, 2);
  const auto present = static_cast<std::size_t>(input.end - input.next);
  const std::size_t minus = present > 0 && input.next[0] == '-' ? 1 : 0;
  if (present <= minus || input.next[minus] < '0' || input.next[minus] > '9')
    fail_found(reader, "expected the " + field);
  std::string id;
  int c = next_char(reader);
  if (minus) {
    id += '-';
    c = next_char(reader);
  }
  for (; c >= '0' && c <= '9'; c = next_char(reader))
    id += static_cast<char>(c);
  give_back_char(reader, c);
  if (minus && !at_most(id.substr(1), MOST_NEGATIVE_ID))
    fail_at_line(reader, field + " too small (at least -" + MOST_NEGATIVE_ID + ")");
  if (!minus && !at_most(id, LARGEST_ID))
    fail_at_line(reader, field + " too large (at most " + LARGEST_ID + ")");
  return id;
}

// Takes whitespace, then exactly the characters of `text`, which holds no
// line feed.
void expect_text(raster_reader& reader, const char* text, const std::string& what) {
  skip_to_word(reader);
  byte_input& input = reader.input;
  const std::size_t length = std::strlen(text);
  const bool ready = have_bytes(input, length);
  const auto present = static_cast<std::size_t>(input.end - input.next);
  if (std::memcmp(input.next, text, std::min(length, present)) != 0 || !ready) {
    if (!ready && std::memcmp(input.next, text, present) == 0)
      fail_at_line(reader, short_read(input, "premature end of file: expected " + what));
    fail_found(reader, "expected " + what);
  }
  input.next += length;
}

// Takes the '}' that ends a begin or end line, on that line.
void expect_closing_brace(raster_reader& reader, const std::string& what) {
  int c;
  do {
    c = next_char(reader);
  } while (c == ' ' || c == '\t');
  if (c != '}') {
    give_back_char(reader, c);
    fail_found(reader, "expected '}' " + what);
  }
}

// Skips to just past the next begin text that is not quoted, counting the
// lines skipped. A begin text's backslash is the last of a run of them, and
// those before it escape one another in pairs: after an odd number of them,
// the begin text is quoted.
bool skip_to_begin(raster_reader& reader) {
  byte_input& input = reader.input;
  constexpr std::size_t rest_length = sizeof RASTER_BEGIN_TEXT - 2;  // after the backslash
  std::size_t backslashes = 0;  // just taken, one after another
  for (;;) {
    if (input.next == input.end && !fill_buffer(input)) {
      if (input.read_error != 0) fail_found(reader, "");
      return false;
    }
    if (backslashes == 0) {
      const auto* backslash = static_cast<const unsigned char*>(
          std::memchr(input.next, '\\', static_cast<std::size_t>(input.end - input.next)));
      const unsigned char* stop = backslash != nullptr ? backslash : input.end;
      reader.line += std::count(input.next, stop, '\n');
      input.next = stop;
      if (backslash != nullptr) {
        ++input.next;
        backslashes = 1;
      }
      continue;
    }
    if (*input.next == '\\') {
      ++input.next;
      ++backslashes;
      continue;
    }
    // A refill keeps the character after the backslashes at input.next.
    if (backslashes % 2 == 1 && have_bytes(input, rest_length) &&
        std::memcmp(input.next, RASTER_BEGIN_TEXT + 1, rest_length) == 0) {
      input.next += rest_length;
      return true;
    }
    backslashes = 0;
  }
}

// After the bits line's height, only whitespace to the line's end: rows
// start on a line of their own. The line feed is left, so that faults found
// before the rows are read are on the bits line.
void expect_line_end(raster_reader& reader, const std::string& what) {
  int c;
  do {
    c = next_char(reader);
  } while (c != '\n' && is_space(c));
  give_back_char(reader, c);
  if (c != '\n' && c != EOF) fail_found(reader, "expected the end of " + what);
}

void read_raster_header(raster_reader& reader, raster_object& raster) {
  const std::uint64_t version = read_number(reader, "raster version", MAX_NUMBER);
  if (version != RASTER_VERSION)
    fail_at_line(reader, "raster version " + std::to_string(version) + " is not supported");
  const std::uint64_t options = read_number(reader, "raster options", MAX_NUMBER);
  if (options != RASTER_OPTIONS)
    fail_at_line(reader, "raster options " + std::to_string(options) + " are not supported");
  for (const auto& [scale, field] : {std::pair{&raster.x_scale, "horizontal scale"},
                                     std::pair{&raster.y_scale, "vertical scale"}}) {
    *scale = static_cast<long long>(read_number(reader, field, MAX_SIZE));
    if (*scale == 0) fail_at_line(reader, std::string(field) + " 0 is not positive");
  }
  const char* const subraster_fields[] = {"subraster left", "subraster top", "subraster width",
                                          "subraster height"};
  for (int i = 0; i < 4; ++i)
    raster.subraster[i] =
        static_cast<long long>(read_number(reader, subraster_fields[i], MAX_SIZE));
  const long long header_line = reader.line;

  expect_text(reader, "bits", "the bits line");
  const std::string bits_id = read_id(reader, "bits line's object id");
  if (bits_id != raster.id)
    fail_at_line(
        reader, "bits line's object id " + bits_id + " differs from the begin line's " + raster.id);
  raster.cols = static_cast<std::int32_t>(read_number(reader, "width", MAX_SIZE));
  raster.rows = static_cast<std::int32_t>(read_number(reader, "height", MAX_SIZE));
  expect_line_end(reader, "the bits line");
  const long long* sub = raster.subraster;
  if (sub[0] + sub[2] > raster.cols || sub[1] + sub[3] > raster.rows) {
    fail_at(reader, header_line,
            "subraster " + subraster_text(raster) + " does not lie inside the " +
                std::to_string(raster.cols) + " by " + std::to_string(raster.rows) + " bitmap");
  }
}

// The second digit of a byte, or both digits after a repeat prefix.
int next_digit(raster_reader& reader, const raster_object& raster, std::int32_t row) {
  const int c = skip_spaces(reader);
  const code_meaning meaning = CODE_MEANINGS[static_cast<unsigned char>(c)];
  if (c == EOF || meaning.kind != code_kind::digit) {
    give_back_char(reader, c);
    fail_found(reader, "expected a hex digit in " + row_name(row, raster.rows));
  }
  return meaning.value;
}

}  // namespace

std::string subraster_text(const raster_object& raster) {
  std::string text;
  for (const long long field : raster.subraster) {
    if (!text.empty()) text += ' ';
    text += std::to_string(field);
  }
  return text;
}

void raster_reader::fail(const std::string& what) const {
  fail_at_line(*this, what);
}

bool raster_reader::read_start() {
  raster = raster_object{};
  if (!skip_to_begin(*this)) return false;
  raster.begin_line = line;
  raster.id = read_id(*this, "object id");
  expect_closing_brace(*this, "after the object id");
  read_raster_header(*this, raster);
  return true;
}

void raster_reader::read_row(std::int32_t row, std::uint8_t* packed) {
  const std::size_t size = packed_size(raster.cols);
  std::size_t filled = 0;
  const auto fill = [&](std::uint8_t byte, std::size_t count) {
    if (count > size - filled)
      fail_at_line(*this, "a run passes the end of " + row_name(row, raster.rows));
    std::memset(packed + filled, byte, count);
    filled += count;
  };
  for (;;) {
    // The kernels are worth starting only at a code.
    if (input.next != input.end && CODE_MEANINGS[*input.next].kind >= code_kind::digit)
      input.next = kernels.decode_codes(input.next, input.end, packed, filled, size);
    const int c = next_char(*this);
    if (c == EOF) fail_found(*this, row_name(row, raster.rows) + " is cut short");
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
        const int high = next_digit(*this, raster, row);
        fill(static_cast<std::uint8_t>(high << 4 | next_digit(*this, raster, row)), meaning.value);
        break;
      }
      case code_kind::digit:
        fill(static_cast<std::uint8_t>(meaning.value << 4 | next_digit(*this, raster, row)), 1);
        break;
      case code_kind::row_end:
        if (filled != size)
          fail_at_line(*this, row_name(row, raster.rows) +
                                  " ends short: " + std::to_string(filled) + " of " +
                                  std::to_string(size) + " bytes");
        return;
      case code_kind::bad:
        give_back_char(*this, c);
        fail_at_line(*this,
                     "unknown code " + describe_character(c) + " in " + row_name(row, raster.rows));
    }
  }
}

void raster_reader::read_end() {
  const std::string what = "the end line " + std::string(RASTER_END_TEXT) + " " + raster.id + "}";
  expect_text(*this, RASTER_END_TEXT, what);
  const std::string id = read_id(*this, "end line's object id");
  if (id != raster.id)
    fail_at_line(*this,
                 "end line's object id " + id + " differs from the begin line's " + raster.id);
  expect_closing_brace(*this, "after the end line's object id");
}
