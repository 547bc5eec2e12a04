// Our image layer: the operations the drivers call to take the command line,
// read a PBM image one row at a time and write one. Every failure is thrown
// as pbm_error; nothing here prints or ends the process, except --help and
// --version, which pbm_init answers itself: it exits 0, or 1 with a message
// if the answer cannot be written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/output_stream.h"
#include "imagelib/pbm_error.h"
#include "kernels/kernel_set.h"

// The two-byte magic numbers, as the format code that the header read returns.
constexpr int PBM_PLAIN_FORMAT = ('P' << 8) | '1';  // '0' and '1' characters
constexpr int PBM_RAW_FORMAT = ('P' << 8) | '4';    // eight pixels a byte

// An open input, read through a buffer of our own so that rows can be taken
// straight from it, and what error messages need to say where they are.
struct pbm_input {
  std::string name;  // the path, or "standard input"
  int fd = -1;       // where more bytes come from; -1 for bytes in memory
  bool owns_fd = false;
  std::unique_ptr<unsigned char[]> buffer;  // INPUT_BUFFER_SIZE bytes, for fd
  const unsigned char* next = nullptr;      // the bytes read but not yet taken:
  const unsigned char* end = nullptr;       // [next, end)
  int read_error = 0;                       // errno of a failed read
  // The size of a regular file, or SIZE_MAX where it is not known (a pipe).
  std::size_t file_size = SIZE_MAX;
  int rows = 0;  // the image's height, once the header is read
  int rows_read = 0;
  const kernel_set* kernels = nullptr;  // which read rows; nullptr for the best
};

constexpr std::size_t INPUT_BUFFER_SIZE = 64 * 1024;

// The kernel set that reads the input's rows.
inline const kernel_set& kernels_of(const pbm_input& input) {
  return input.kernels != nullptr ? *input.kernels : best_kernel_set();
}

// Acts on the options: -h/--help and --version print and exit 0; "--" ends the
// options and is removed; any other argument starting with '-' (but "-") is
// an unknown option. Leaves the remaining arguments in argv, lowering *argc.
void pbm_init(int* argc, char** argv);

// Reports wrong usage with the program's synopsis. Never returns.
[[noreturn]] void pm_usage(const char* synopsis);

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

// Fills row[0..cols) with 0 (white) or 1 (black). Throws on short or bad data.
void pbm_readpbmrow(pbm_input& input, unsigned char* row, int cols, int format);

// Reads a row of `cols` pixels packed eight a byte, leftmost in the high bit:
// the padding bits of the last byte are 0 from a plain row, and as the file
// has them from a raw one. Returns where its (cols + 7) / 8 bytes are: in
// `row`, a pixel row of `cols` bytes (pm_allocrow), or, for a raw row, in the
// input's buffer until the next read. Throws on short or bad data.
const unsigned char* pbm_readpbmrow_packed(pbm_input& input, unsigned char* row, int cols,
                                           int format);

// Closes the input unless it is standard input or memory.
void pm_close(pbm_input& input);

// A buffer for one row of `cols` pixels packed eight a byte: (cols + 7) / 8
// bytes and `slack` more, uninitialised.
row_buffer pbm_allocrow_packed(int cols, std::size_t slack = 0);

// Writes a raw (P4) header. Several images may follow one another in a stream.
void pbm_writepbminit(output_stream& out, int cols, int rows);

// Where a packed row of `cols` pixels, with `slack` bytes after it, can be
// built straight in the output buffer, or nullptr if it cannot. A row built
// there is written by pbm_writepbmrow_packed without a copy.
unsigned char* pbm_rowroom_packed(output_stream& out, int cols, std::size_t slack);

// Writes one row of `cols` pixels packed eight a byte, leftmost in the high
// bit; the padding bits of the last byte are written as 0 whatever they were.
void pbm_writepbmrow_packed(output_stream& out, const unsigned char* packed, int cols);
