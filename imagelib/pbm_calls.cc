/*
 * The classic calls as thin wrappers: opening, header, rows and closing are passed to pbm_reader
 * and its input, and only the row calls add work, checking the allocation and unpacking bits to
 * bytes.
 */
#include "imagelib/pbm_calls.h"

#include "common/program.h"

void pbm_init(int* argc, char** argv) {
  (void)argc;
  (void)argv;
}

void pm_usage(const std::string& synopsis) {
  throw usage_error("wrong number of arguments (usage: " + std::string(PROGRAM_NAME) + " " +
                    synopsis + ")");
}

byte_input pm_openr(const char* name) {
  return open_input(name);
}

void pbm_readpbminit(pbm_reader& reader, int* cols, int* rows, int* format) {
  reader.read_header();
  *cols = reader.header.cols;
  *rows = reader.header.rows;
  *format = reader.header.format;
}

row_buffer pm_allocrow(int count, std::size_t size) {
  // A negative count asks for zero bytes instead of wrapping to a huge size.
  row_buffer row =
      allocate_row(times_or_max(static_cast<std::size_t>(count < 0 ? 0 : count), size));
  if (!row) throw pbm_error("out of memory for a row of " + std::to_string(count) + " pixels");
  return row;
}

// Unpacks the packed row, from the last pixel back.
void pbm_readpbmrow(pbm_reader& reader, unsigned char* row, int cols, int format) {
  (void)format;
  const unsigned char* packed = reader.read_row(nullptr);
  // Pixel 10 is bit 5 of byte 1 (10 / 8 = 1, 7 - 10 % 8 = 5). `cols` must not exceed the header's
  // width, which sets the packed row's length.
  for (std::size_t i = static_cast<std::size_t>(cols < 0 ? 0 : cols); i-- > 0;)
    row[i] = (packed[i / 8] >> (7 - i % 8)) & 1;
}

void pm_close(pbm_reader& reader) {
  reader.finish();
}
