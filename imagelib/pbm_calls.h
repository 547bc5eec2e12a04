// The image layer's classic calls, the face a program of one image and one
// row sees: start-up, the usage report, opening, the header, a row of one
// byte a pixel, and closing. Over pbm_reader.
#pragma once

#include <cstddef>
#include <string>

#include "common/row_buffer.h"
#include "imagelib/pbm_reader.h"

// Starts the image layer with the command line. The layer takes no options
// of its own, so the arguments are left as they are.
void pbm_init(int* argc, char** argv);

// Reports wrong usage, more arguments than `synopsis` ("[pbmfile]") allows,
// as a usage_error. Never returns.
[[noreturn]] void pm_usage(const std::string& synopsis);

// Opens `name` for reading; "-" is standard input.
byte_input pm_openr(const char* name);

// Reads the header into the three.
void pbm_readpbminit(pbm_reader& reader, int* cols, int* rows, int* format);

// A row of `count` elements of `size` bytes, uninitialised. Throws pbm_error
// if there is no memory for it.
row_buffer pm_allocrow(int count, std::size_t size);

// Fills row[0..cols) with 0 (white) or 1 (black); `cols` and `format` are
// the header's. Throws on short or bad data.
void pbm_readpbmrow(pbm_reader& reader, unsigned char* row, int cols, int format);

// Closes the input unless it is standard input or memory.
void pm_close(pbm_reader& reader);
