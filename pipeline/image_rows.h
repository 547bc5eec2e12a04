// Images as rows, the one way every conversion goes. A source gives a header
// and then its rows, top first; a sink takes a header, the rows and an end; a
// filter is a source that takes its rows from another, as LevelDB's
// iterators wrap iterators. copy_rows (copy_rows.h) is the one loop that
// runs a source into a sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/row_buffer.h"
#include "format/packed_row.h"

// What a row holds.
enum class row_format : std::uint8_t {
  packed,  // a bit a pixel, eight a byte, leftmost in the high bit, 1 for black
  grey,    // a byte a pixel, 0 black to 255 white
  rgba,    // four bytes a pixel: red, green, blue and alpha, straight (not
           // premultiplied), eight bits each
};

struct image_header {
  std::int32_t cols = 0;
  std::int32_t rows = 0;
  row_format format = row_format::packed;
};

// The bytes of one row, or SIZE_MAX where that does not fit a size_t.
constexpr std::size_t row_size(const image_header& header) {
  if (header.cols <= 0) return 0;
  const auto cols = static_cast<std::size_t>(header.cols);
  switch (header.format) {
    case row_format::packed:
      return packed_size(header.cols);
    case row_format::grey:
      return cols;
    case row_format::rgba:
      return times_or_max(cols, 4);
  }
  return SIZE_MAX;
}

// The bytes a row built in a sink's room may store past its end, for wide
// stores.
constexpr std::size_t ROW_SLACK = 32;

class row_source {
 public:
  virtual ~row_source() = default;

  // The input's name as messages show it: a path, or "standard input".
  virtual const std::string& name() const = 0;

  // Reads what comes before the rows, and makes room for one row. Throws on
  // a bad header, or if there is no memory for a row.
  virtual image_header read_header() = 0;

  // The next row, top first, in the header's format. `room`, unless null,
  // holds row_size + ROW_SLACK bytes where the source may build the row and
  // return it; otherwise the row stays in the source's memory until the next
  // call. Called only for images with columns. Throws on bad data.
  virtual const std::uint8_t* read_row(std::uint8_t* room) = 0;

  // After the last row: reads what ends the image, and lets its input go.
  virtual void finish() {}

  // One line the user should know of an image that was read well ("3 more
  // frames were left out"), or "".
  virtual std::string note() const { return ""; }
};

class row_sink {
 public:
  virtual ~row_sink() = default;

  // Takes the header of an image whose rows come in `format`.
  virtual void begin(const image_header& header) = 0;

  // Where the next row may be built in place, with ROW_SLACK bytes after it,
  // or null.
  virtual std::uint8_t* row_room() { return nullptr; }

  // The next row, built in the room or elsewhere.
  virtual void write_row(const std::uint8_t* row) = 0;

  // After the last row.
  virtual void end() = 0;

  // Ends an image cut short after `rows` whole rows, for a file that keeps
  // them: returns what to write over the file's first bytes so that its
  // header says so, or "" if nothing needs rewriting.
  virtual std::string end_cut(std::int32_t rows) {
    (void)rows;
    return "";
  }
};

// A source over a source. By default it passes everything through; each
// filter changes what it is for.
class row_filter : public row_source {
 public:
  explicit row_filter(row_source& from) : from_(from) {}

  const std::string& name() const override { return from_.name(); }
  image_header read_header() override { return from_.read_header(); }
  const std::uint8_t* read_row(std::uint8_t* room) override { return from_.read_row(room); }
  void finish() override { from_.finish(); }
  std::string note() const override { return from_.note(); }

 protected:
  row_source& from_;
};
