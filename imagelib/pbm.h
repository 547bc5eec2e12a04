// Our image layer: the operations the drivers call to read a PBM image one
// row at a time and to write one. Every failure is thrown as pbm_error, but
// for an input that cannot be opened (input_error); nothing here prints or
// ends the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/byte_input.h"
#include "common/error.h"
#include "common/output_stream.h"
#include "kernels/kernel_set.h"

// A fault in a PBM image, or wrong usage; its text says what is wrong and
// where ("photo.pbm: premature end of file in row 3 of 40").
class pbm_error : public atkraster_error {
 public:
  using atkraster_error::atkraster_error;
};

// The two-byte magic numbers, as the format code that the header read returns.
constexpr int PBM_PLAIN_FORMAT = ('P' << 8) | '1';  // '0' and '1' characters
constexpr int PBM_RAW_FORMAT = ('P' << 8) | '4';    // eight pixels a byte

// An open image: its bytes, and which row comes next, for messages.
struct pbm_input {
  byte_input bytes;
  int rows = 0;  // the image's height, once the header is read
  int rows_read = 0;
};

// Starts the image layer with the command line. The layer takes no options
// of its own, so the arguments are left as they are.
void pbm_init(int* argc, char** argv);

// Reports wrong usage: more files than `usage_line` ("atkraster [pbmfile]")
// allows. Never returns.
[[noreturn]] void pm_usage(const std::string& usage_line);

// Opens `name` for reading; "-" is standard input.
pbm_input pm_openr(const char* name);

// An input over `size` bytes in memory, which must outlive it.
pbm_input pbm_input_from_memory(const unsigned char* bytes, std::size_t size, std::string name);

// Reads the header. Throws on a wrong magic number or a bad width or height.
void pbm_readpbminit(pbm_input& input, int* cols, int* rows, int* format);

// A buffer of `count` elements of `size` bytes, uninitialised. It starts on
// a cache line, so that vector loads and stores of a row never straddle two.
constexpr std::size_t ROW_ALIGNMENT = 64;
struct row_deleter {
  void operator()(unsigned char* row) const;
};
using row_buffer = std::unique_ptr<unsigned char[], row_deleter>;
row_buffer pm_allocrow(int count, std::size_t size);

// Reads a row of `cols` pixels packed eight a byte, leftmost in the high bit,
// a plain row through `kernels`: the padding bits of the last byte are 0 from
// a plain row, and as the file has them from a raw one. Returns where its
// (cols + 7) / 8 bytes are: in `row`, a pixel row of `cols` bytes
// (pm_allocrow), or, for a raw row, in the input's buffer until the next
// read. Throws on short or bad data. The path the program runs.
const unsigned char* pbm_readpbmrow_packed(pbm_input& input, unsigned char* row, int cols,
                                           int format, const kernel_set& kernels);

// Fills row[0..cols) with 0 (white) or 1 (black): the packed row, read with
// the best kernel set, unpacked. Throws on short or bad data.
void pbm_readpbmrow(pbm_input& input, unsigned char* row, int cols, int format);

// Closes the input unless it is standard input or memory.
void pm_close(pbm_input& input);

// A buffer for one row of `cols` pixels packed eight a byte: (cols + 7) / 8
// bytes and `slack` more, uninitialised.
row_buffer pbm_allocrow_packed(int cols, std::size_t slack = 0);

// Writes a raw (P4) header. Several images may follow one another in a stream.
void pbm_writepbminit(output_stream& out, int cols, int rows);

// The raw header of an image of `declared_rows` rows cut to `rows`, as long
// as the one pbm_writepbminit wrote, to be written in its place: the spare
// length is whitespace between the width and the height.
std::string pbm_cut_header(int cols, int declared_rows, int rows);

// Where a packed row of `cols` pixels, with `slack` bytes after it, can be
// built straight in the output buffer, or nullptr if it cannot. A row built
// there is written by pbm_writepbmrow_packed without a copy.
unsigned char* pbm_rowroom_packed(output_stream& out, int cols, std::size_t slack);

// Writes one row of `cols` pixels packed eight a byte, leftmost in the high
// bit; the padding bits of the last byte are written as 0 whatever they were.
void pbm_writepbmrow_packed(output_stream& out, const unsigned char* packed, int cols);
