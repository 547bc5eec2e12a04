/*
 * Parses one raster datastream from a string and gives its size and packed rows, or throws at the
 * first departure from the expected form. line_reader hands out the lines in order, and the
 * helpers check a line from a position that they move past what they have matched. The size read
 * from the header line then fixes what the bits line must say, how many row lines follow and how
 * many bytes each must decode to.
 */
#include "support/datastream_reader.h"

#include <cstddef>

namespace {

class line_reader {
 public:
  explicit line_reader(const std::string& text) : text_(text) {}

  // The next line without its line feed; every line must end in one.
  std::string next() {
    if (position_ >= text_.size()) fail("missing line");
    const std::size_t end = text_.find('\n', position_);
    if (end == std::string::npos) fail("line has no line feed");
    std::string line = text_.substr(position_, end - position_);
    // One past the line feed, so after the last line this equals the size of the text, which is
    // what at_end tests.
    position_ = end + 1;
    ++number_;
    return line;
  }

  bool at_end() const { return position_ == text_.size(); }

  [[noreturn]] void fail(const std::string& what) const {
    throw datastream_error("line " + std::to_string(number_ + 1) + ": " + what);
  }

 private:
  // A reference, so the text must outlive the reader.
  const std::string& text_;
  std::size_t position_ = 0;
  int number_ = 0;
};

// A signed 32-bit decimal with no sign, spaces or leading zeros; the rest of
// `line` from `position` must start with it.
std::int32_t read_number(const line_reader& lines, const std::string& line, std::size_t& position) {
  const std::size_t start = position;
  long long value = 0;
  while (position < line.size() && line[position] >= '0' && line[position] <= '9') {
    value = value * 10 + (line[position] - '0');
    // Checked after each digit, so value cannot overflow: 2147483648 is refused at its tenth
    // digit, and a longer number no later.
    if (value > INT32_MAX) lines.fail("number too large");
    ++position;
  }
  if (position == start) lines.fail("expected a number in \"" + line + "\"");
  if (line[start] == '0' && position - start > 1) lines.fail("leading zero in \"" + line + "\"");
  return static_cast<std::int32_t>(value);
}

void expect_text(const line_reader& lines, const std::string& line, std::size_t& position,
                 const std::string& text) {
  // A line that ends too early compares unequal here, since compare cuts the length to what is
  // left.
  if (line.compare(position, text.size(), text) != 0)
    lines.fail("expected \"" + text + "\" in \"" + line + "\"");
  position += text.size();
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::vector<std::uint8_t> read_row(const line_reader& lines, const std::string& line,
                                   std::size_t row_bytes) {
  // Three characters at least, so a line of the ending alone, with no codes, is refused.
  if (line.size() < 3 || line.compare(line.size() - 2, 2, " |") != 0)
    lines.fail("row line does not end in \" |\"");
  const std::size_t codes_end = line.size() - 2;
  std::vector<std::uint8_t> bytes;
  const auto append = [&](std::uint8_t byte, std::size_t count) {
    // The subtraction cannot wrap, because this check keeps bytes from growing past row_bytes.
    if (count > row_bytes - bytes.size()) lines.fail("run passes the end of the row");
    bytes.insert(bytes.end(), count, byte);
  };
  for (std::size_t i = 0; i < codes_end;) {
    const char c = line[i];
    // g is one zero byte, h two and z twenty; G to Z count ff bytes the same way. Hex digits stop
    // at a lower-case f, so the two kinds of code cannot be confused.
    if (c >= 'g' && c <= 'z') {
      append(0x00, static_cast<std::size_t>(c - 'f'));
      ++i;
    } else if (c >= 'G' && c <= 'Z') {
      append(0xFF, static_cast<std::size_t>(c - 'F'));
      ++i;
    } else {
      std::size_t count = 1;
      if (c >= '!' && c <= '/') {
        // A repeat count for the hex pair after it: '!' is 33 and gives 2, '#' is 35 and gives 4,
        // so #5a is four bytes of 5a.
        count = static_cast<std::size_t>(c - 31);
        ++i;
      }
      if (i + 2 > codes_end) lines.fail("byte code cut short");
      const int high = hex_value(line[i]);
      const int low = hex_value(line[i + 1]);
      if (high < 0 || low < 0) lines.fail("unexpected character in row codes");
      append(static_cast<std::uint8_t>(high << 4 | low), count);
      i += 2;
    }
  }
  if (bytes.size() != row_bytes) lines.fail("row has the wrong number of bytes");
  return bytes;
}

}  // namespace

decoded_raster read_datastream(const std::string& text) {
  line_reader lines(text);
  decoded_raster raster;
  if (lines.next() != "\\begindata{raster,1}") lines.fail("bad begin line");

  const std::string header = lines.next();
  std::size_t at = 0;
  expect_text(lines, header, at, "2 0 65536 65536 0 0 ");
  raster.cols = read_number(lines, header, at);
  expect_text(lines, header, at, " ");
  raster.rows = read_number(lines, header, at);
  if (at != header.size()) lines.fail("text after the raster header");

  const std::string bits = lines.next();
  if (bits != "bits 1 " + std::to_string(raster.cols) + " " + std::to_string(raster.rows))
    lines.fail("bits line does not match the raster header");

  const std::size_t row_bytes = (static_cast<std::size_t>(raster.cols) + 7) / 8;
  // With no columns there are no row lines, even if the header gives a row count.
  if (raster.cols > 0) {
    for (std::int32_t r = 0; r < raster.rows; ++r)
      raster.packed_rows.push_back(read_row(lines, lines.next(), row_bytes));
  }
  if (lines.next() != "\\enddata{raster, 1}") lines.fail("bad end line");
  if (!lines.at_end()) lines.fail("text after the end line");
  return raster;
}
