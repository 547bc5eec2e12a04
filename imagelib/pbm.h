// Our image layer: a reader of PBM images a row at a time, with the
// classic operations over it, and a writer of raw ones. Every failure is
// thrown as pbm_error, but for an input that cannot be opened (input_error)
// and wrong usage (usage_error); nothing here prints or ends the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/byte_input.h"
#include "common/error.h"
#include "common/output_stream.h"
#include "kernels/kernel_set.h"

// A fault in a PBM image, or no memory for its row; its text says what is
// wrong and where ("photo.pbm: premature end of file in row 3 of 40").
class pbm_error : public atkraster_error {
 public:
  using atkraster_error::atkraster_error;
};

// The two-byte magic numbers, as the format code that the header read returns.
constexpr int PBM_PLAIN_FORMAT = ('P' << 8) | '1';  // '0' and '1' characters
constexpr int PBM_RAW_FORMAT = ('P' << 8) | '4';    // eight pixels a byte

struct pbm_header {
  int cols = 0;
  int rows = 0;
  int format = 0;  // PBM_PLAIN_FORMAT or PBM_RAW_FORMAT
};

// An image read a row at a time: its bytes, its header once read, the
// kernels that read plain rows, and which row comes next, for messages.
// Made over an input just opened: pbm_reader reader{pm_openr(name), kernels}.
struct pbm_reader {
  byte_input bytes;
  const kernel_set& kernels;
  pbm_header header{};
  int rows_read = 0;

  // Reads the header. Throws on a wrong magic number or a bad width or
  // height.
  const pbm_header& read_header();

  // Reads the next row packed eight pixels a byte, leftmost in the high bit:
  // a plain row through the kernels, its padding bits 0; a raw row as the
  // file has it. Returns where its (cols + 7) / 8 bytes are: in
  // `pixel_row`, a row of `cols` bytes (pm_allocrow), or, for a raw row, in
  // the input's buffer until the next read. Throws on short or bad data.
  const unsigned char* read_row(unsigned char* pixel_row);
};

// The image layer's classic operations, over the reader.

// Starts the image layer with the command line. The layer takes no options
// of its own, so the arguments are left as they are.
void pbm_init(int* argc, char** argv);

// Reports wrong usage: more files than `usage_line` ("atkraster [pbmfile]")
// allows, as a usage_error. Never returns.
[[noreturn]] void pm_usage(const std::string& usage_line);

// Opens `name` for reading; "-" is standard input.
byte_input pm_openr(const char* name);

// Reads the header into the three.
void pbm_readpbminit(pbm_reader& reader, int* cols, int* rows, int* format);

// A buffer of `count` elements of `size` bytes, uninitialised. It starts on
// a cache line, so that vector loads and stores of a row never straddle two.
constexpr std::size_t ROW_ALIGNMENT = 64;
struct row_deleter {
  void operator()(unsigned char* row) const;
};
using row_buffer = std::unique_ptr<unsigned char[], row_deleter>;
row_buffer pm_allocrow(int count, std::size_t size);

// Fills row[0..cols) with 0 (white) or 1 (black); `cols` and `format` are
// the header's. Throws on short or bad data.
void pbm_readpbmrow(pbm_reader& reader, unsigned char* row, int cols, int format);

// Closes the input unless it is standard input or memory.
void pm_close(pbm_reader& reader);

// A buffer for one row of `cols` pixels packed eight a byte: (cols + 7) / 8
// bytes and `slack` more, uninitialised.
row_buffer pbm_allocrow_packed(int cols, std::size_t slack = 0);

// Writes raw (P4) images to a stream, one after another, a row at a time.
struct pbm_writer {
  output_stream& out;
  int cols = 0;
  unsigned char* room = nullptr;  // where row_room said the next row goes

  void write_header(int image_cols, int rows);

  // Room in the output buffer to build the next row in, with `slack` bytes
  // after it, or nullptr if there is none; a row built there is then
  // committed, without a copy.
  unsigned char* row_room(std::size_t slack);
  void commit_row();

  // Writes the next row from elsewhere. Either way the padding bits of the
  // row's last byte go out as 0, whatever they were.
  void write_row(const unsigned char* packed);
};

// The raw header of an image of `declared_rows` rows cut to `rows`, as long
// as the one write_header wrote, to be written in its place: the spare
// length is whitespace between the width and the height.
std::string pbm_cut_header(int cols, int declared_rows, int rows);
