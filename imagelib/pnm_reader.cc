/*
 * Parses a PGM, PPM or PAM header, then turns the raster into 8-bit grey or RGBA rows, one a call.
 * read_header must run before read_row: it sets the depth, maxval and row buffers, and fills a
 * table that maps each sample to its 8-bit value. Raw rows are fetched whole before they are
 * spread to pixels, while plain ones are parsed a number at a time from the same input. Malformed
 * or short input ends in one of the fail calls.
 */
#include "imagelib/pnm_reader.h"

#include <cstring>

#include "common/message_text.h"
#include "common/whitespace.h"
#include "imagelib/netpbm_fields.h"
#include "imagelib/pbm_failure.h"

namespace {

constexpr std::int32_t MOST_PIXELS_A_SIDE = INT32_MAX;
// The most that two bytes hold, which is as wide as read_row takes a raw sample.
constexpr std::int32_t MOST_MAXVAL = 65535;

// A PAM header's token: a word up to whitespace, after skipping whitespace
// and comments.
std::string pam_word(byte_input& input) {
  std::string word;
  int c = skip_space_and_comments(input);
  // A longer word is cut at 32 characters, which matches no keyword, so the caller rejects it
  // without storing an endless one.
  while (c != EOF && !is_space(c) && word.size() < 32) {
    word += static_cast<char>(c);
    c = next_byte(input);
  }
  // The character after the word must stay in the input: the line feed after ENDHDR is checked for
  // later, and the one after a bare TUPLTYPE has to end that line's skipping.
  give_back(input, c);
  return word;
}

}  // namespace

void pnm_reader::read_pam_header() {
  // Flags, because the members already hold usable values and could not show that a line was
  // missing. Lines may come in any order, and a repeated one overrides the earlier.
  bool width = false, height = false, depth = false, maxval = false;
  for (;;) {
    const std::string token = pam_word(bytes_);
    if (token.empty()) fail_short_read(bytes_, "premature end of file: missing ENDHDR");
    if (token == "ENDHDR") break;
    if (token == "WIDTH") {
      header_.cols = read_field(bytes_, "width", MOST_PIXELS_A_SIDE, field_end::space_or_comment);
      width = true;
    } else if (token == "HEIGHT") {
      header_.rows = read_field(bytes_, "height", MOST_PIXELS_A_SIDE, field_end::space_or_comment);
      height = true;
    } else if (token == "DEPTH") {
      depth_ = read_field(bytes_, "depth", 4, field_end::space_or_comment);
      depth = true;
    } else if (token == "MAXVAL") {
      maxval_ = static_cast<std::uint32_t>(
          read_field(bytes_, "maxval", MOST_MAXVAL, field_end::space_or_comment));
      maxval = true;
    } else if (token == "TUPLTYPE") {
      // The depth says what a pixel holds; the tuple type only names it.
      int c = next_byte(bytes_);
      while (c != '\n' && c != EOF)
        c = next_byte(bytes_);
    } else {
      fail(bytes_, "unknown PAM header line '" + escaped(token) + "'");
    }
  }
  if (!width || !height || !depth || !maxval)
    fail(bytes_, std::string("PAM header without its ") + (!width    ? "WIDTH"
                                                           : !height ? "HEIGHT"
                                                           : !depth  ? "DEPTH"
                                                                     : "MAXVAL"));
  if (depth_ == 0) fail(bytes_, "a PAM of depth 0 holds no pixels");
  // ENDHDR ends its line; the raster starts after the line feed.
  int c = next_byte(bytes_);
  // Blanks or a carriage return may precede the line feed, but nothing after it is skipped, as a
  // raster byte can equal a whitespace code.
  while (c != '\n' && c != EOF && is_space(c))
    c = next_byte(bytes_);
  if (c != '\n') fail_short_read(bytes_, "premature end of file after ENDHDR");
}

image_header pnm_reader::read_header() {
  have_bytes(bytes_, 2);
  const char magic = static_cast<char>(bytes_.next[1]);
  bytes_.next += 2;
  if (magic == '7') {
    read_pam_header();
  } else {
    // Magic 2 and 3 are plain, 3 and 6 have three samples a pixel; 5 is raw with one.
    plain_ = magic == '2' || magic == '3';
    depth_ = magic == '3' || magic == '6' ? 3 : 1;
    header_.cols = read_field(bytes_, "width", MOST_PIXELS_A_SIDE, field_end::space_or_comment);
    header_.rows = read_field(bytes_, "height", MOST_PIXELS_A_SIDE, field_end::space_or_comment);
    maxval_ = static_cast<std::uint32_t>(
        read_field(bytes_, "maxval", MOST_MAXVAL,
                   plain_ ? field_end::space_or_comment : field_end::one_space));
    if (!plain_) next_byte(bytes_);  // the one whitespace character
  }
  // Must come before the table is built, which divides by maxval_.
  if (maxval_ == 0) fail(bytes_, "malformed maxval: 0");
  header_.format = depth_ == 1 ? row_format::grey : row_format::rgba;
  // One entry for each legal sample, at most 65536. With maxval 15, sample 7 gives (1785 + 7) / 15
  // = 119.
  scaled_.resize(maxval_ + 1);
  for (std::uint32_t sample = 0; sample <= maxval_; ++sample)
    scaled_[sample] = static_cast<std::uint8_t>((255 * sample + maxval_ / 2) / maxval_);
  if (header_.cols > 0 && header_.rows > 0) {
    const std::size_t samples =
        times_or_max(static_cast<std::size_t>(header_.cols), static_cast<std::size_t>(depth_));
    row_ = allocate_row_or_fail(bytes_, row_size(header_), header_.cols);
    if (!plain_)
      samples_ =
          allocate_row_or_fail(bytes_, times_or_max(samples, maxval_ > 255 ? 2 : 1), header_.cols);
  }
  // Serves to name the row in error messages, so it starts again with each header.
  rows_read_ = 0;
  return header_;
}

std::uint32_t pnm_reader::read_plain_sample() {
  int c = next_byte(bytes_);
  while (is_space(c))
    c = next_byte(bytes_);
  const std::string row = row_name(rows_read_, header_.rows);
  if (c == EOF) fail_short_read(bytes_, "premature end of file in " + row);
  if (c < '0' || c > '9')
    fail(bytes_, "unexpected " + describe_character(c) + " in " + row + " (a plain row holds " +
                     "only decimal numbers)");
  std::uint32_t sample = 0;
  for (; c >= '0' && c <= '9'; c = next_byte(bytes_)) {
    // Cannot overflow: the sample so far is at most 65535, so the next is at most 655359 before
    // the check.
    sample = 10 * sample + static_cast<std::uint32_t>(c - '0');
    if (sample > maxval_)
      fail(bytes_, "a sample over the maxval " + std::to_string(maxval_) + " in " + row);
  }
  give_back(bytes_, c);
  return sample;
}

// Samples a pixel are spread to RGBA: grey to each colour, no alpha to 255.
const std::uint8_t* pnm_reader::read_row(std::uint8_t*) {
  // The caller's room goes unused: the result lies in row_, and the next call overwrites it.
  const std::size_t count = static_cast<std::size_t>(header_.cols) * depth_;
  const bool wide = maxval_ > 255;
  std::uint8_t* raw = samples_.get();
  if (!plain_) {
    const std::size_t size = count * (wide ? 2 : 1);
    if (take_bytes(bytes_, raw, size) != size)
      fail_short_read(bytes_, "premature end of file in " + row_name(rows_read_, header_.rows));
  }
  std::uint8_t* out = row_.get();
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t sample = plain_ ? read_plain_sample()
                           : wide ? (static_cast<std::uint32_t>(raw[2 * i]) << 8 | raw[2 * i + 1])
                                  : raw[i];
    // Keeps the index inside scaled_; raw samples have had no check before this one.
    if (sample > maxval_)
      fail(bytes_, "a sample over the maxval " + std::to_string(maxval_) + " in " +
                       row_name(rows_read_, header_.rows));
    const std::uint8_t value = scaled_[sample];
    // Sample 7 of an RGB row is pixel 2, channel 1, and lands in out[9], as RGBA takes four bytes
    // a pixel.
    const std::size_t pixel = i / static_cast<std::size_t>(depth_);
    const int channel = static_cast<int>(i % static_cast<std::size_t>(depth_));
    if (depth_ == 1) {
      out[pixel] = value;
    } else if (depth_ == 2) {
      if (channel == 0) {
        out[4 * pixel] = out[4 * pixel + 1] = out[4 * pixel + 2] = value;
      } else {
        out[4 * pixel + 3] = value;
      }
    } else {
      out[4 * pixel + channel] = value;
      if (depth_ == 3 && channel == 2) out[4 * pixel + 3] = 255;
    }
  }
  ++rows_read_;
  return out;
}

void pnm_reader::finish() {
  close_input(bytes_);
}
