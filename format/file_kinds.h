// What an input is, told by its first bytes, as stb_image's decoders each
// ask "is this me": a PBM image, another picture, ATK data, a document,
// compressed data or an archive. The conversion chooses its reader by it,
// and the drivers say, in their own words, what to do with the rest.
#pragma once

#include <cstddef>
#include <string_view>

// Every kind the table knows, by its format.
enum class file_format {
  pbm,
  pgm,
  ppm,
  pam,
  png,
  jpeg,
  gif,
  tiff,
  bmp,
  webp,
  avif,
  datastream,
  pdf,
  postscript,
  gzip,
  compress,
  bzip2,
  xz,
  zstd,
  zip,
};

enum class file_family {
  pbm,         // black and white already
  picture,     // any other image: made 1-bit by the rule
  datastream,  // ATK data: what the decoder takes
  document,    // pages, not pictures
  compressed,  // to be decompressed first
  archive,     // to be unpacked first
};

struct file_kind {
  std::string_view magic;  // the first bytes; a '.' stands for any byte
  const char* name;        // "a PNG image"
  file_format format;
  file_family family;
};

// The most bytes any magic number needs.
constexpr std::size_t LONGEST_MAGIC = 12;

// The kind that the `size` first bytes announce, or nullptr if none is known.
const file_kind* file_kind_of(const unsigned char* start, std::size_t size);

// The kind of a format (its first entry in the table).
const file_kind& kind_of_format(file_format format);

// The kind the input, not yet read, starts as; nothing is taken from it.
struct byte_input;
const file_kind* peek_file_kind(byte_input& input);
