// What the program tells a person to do with an input it does not take, in
// its own words: the commands that would get them what they want.
#pragma once

#include <string>

#include "format/file_kinds.h"

// The way forward for the file `name` ("-" for standard input), of `kind`,
// refused by the encoder (or, if `decoding`, by the decoder), or "" where
// there is none to give: "make an image of each page first, e.g. pdftoppm
// -mono -r 300 doc.pdf page".
std::string way_forward(const file_kind& kind, const std::string& name, bool decoding);

// The way to a build that reads pictures of `kind`, which this one cannot.
std::string way_to_read(const file_kind& kind);
