// The header fields the PBM format shares with its family (PGM, PPM, PAM):
// decimal numbers between whitespace, where '#' starts a comment that runs to
// the end of the line.
#pragma once

#include <cstdint>

#include "common/byte_input.h"

// Skips whitespace and comments; returns the first other character, or EOF,
// taken.
int skip_space_and_comments(byte_input& input);

// What may stand right after a field's digits: whitespace, and a comment
// unless the field is the last of a raw image's header, where exactly one
// whitespace character marks where the raster starts.
enum class field_end { space_or_comment, one_space };

// Reads one decimal field from 0 to `most` (named `field` in messages:
// "width"); leaves the character after its digits unread.
std::int32_t read_field(byte_input& input, const char* field, std::int32_t most, field_end end);
