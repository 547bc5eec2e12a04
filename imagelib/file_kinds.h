// What an input is, told by its first bytes: a PBM image, another image or
// document, compressed data, an archive or ATK data. Both directions use it
// to say what they were given instead and how to get what they want.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/byte_input.h"

enum class file_family {
  pbm,         // what the encoder takes
  datastream,  // ATK data: what the decoder takes
  image,       // another image: make a PBM of it first
  pdf,         // pages: make a PBM of each first
  postscript,
  compressed,  // decompress it first, with `unpacker`
  archive,     // unpack it first
};

struct file_kind {
  std::string_view magic;  // the first bytes; a '.' stands for any byte
  const char* name;        // "a PNG image"
  file_family family;
  const char* unpacker = nullptr;  // compressed data: the command that writes it out
};

// The most bytes any magic number needs.
constexpr std::size_t LONGEST_MAGIC = 12;

// The kind that the `size` first bytes announce, or nullptr if none is known.
const file_kind* file_kind_of(const unsigned char* start, std::size_t size);

// The kind the input, not yet read, starts as; nothing is taken from it.
const file_kind* peek_file_kind(byte_input& input);

// What `input`, of `kind`, is, said when the encoder (or, if `decoding`, the
// decoder) refuses it, with the way forward where there is one: "it is a
// PNG image (make a PBM first, e.g. convert photo.png -monochrome
// photo.pbm)".
std::string what_it_is(const file_kind& kind, const byte_input& input, bool decoding);
